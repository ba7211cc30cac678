#pragma once

// The trash slot at the end of the dock strip: the trash icon at the strip's
// icon size.

#include <QWidget>

namespace pierlane {

class UtilityKit;

class DockTrashButton : public QWidget {
    Q_OBJECT
public:
    DockTrashButton(UtilityKit* utilities, double iconSize, QWidget* parent = nullptr);

    double iconSize() const { return m_iconSize; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UtilityKit* m_utilities;
    double m_iconSize;
};

} // namespace pierlane
