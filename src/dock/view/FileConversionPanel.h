#pragma once

// The file converter's view over a conversion model: embedded in the notch
// and the file shelf, or in its own stand-alone layout (the dock's popover).
// The conversions themselves are not built yet: it draws its dark panel at
// the layout's size.

#include <QPointer>
#include <QWidget>

namespace pierlane {

class FileConversionModel;

class FileConversionPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int standaloneWidth = 320;
    static constexpr int standaloneHeight = 220;

    FileConversionPanel(FileConversionModel* model, bool embedded, QWidget* parent = nullptr);

    FileConversionModel* model() const;
    bool embedded() const { return m_embedded; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<FileConversionModel> m_model;
    bool m_embedded;
};

} // namespace pierlane
