#pragma once

// The brand mark filled in the widget's foreground colour, at its fixed
// proportions (424 : 232), centred and as large as fits; labelled "PierLane"
// for accessibility.

#include <QWidget>

class QPainter;

namespace pierlane {

class PierLaneLogo : public QWidget {
    Q_OBJECT

public:
    explicit PierLaneLogo(QWidget* parent = nullptr);

    // Fills the mark in `frame` with `color`: even-odd, antialiased.
    static void paint(QPainter& painter, const QRectF& frame, const QColor& color);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pierlane
