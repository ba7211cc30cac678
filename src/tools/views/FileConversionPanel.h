#pragma once

// The file converter's view over a conversion model: embedded in the notch,
// the file shelf and the Tools settings page, or in its own stand-alone
// layout (the dock's popover). It sits with the desk tools' views, below the
// dock's views and the settings window, so that both can show it.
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
    // Whether the panel shows files dragged over it; off when it is made.
    bool dropHighlighted() const { return m_dropHighlighted; }
    void setDropHighlighted(bool highlighted);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<FileConversionModel> m_model;
    bool m_embedded;
    bool m_dropHighlighted = false;
};

} // namespace pierlane
