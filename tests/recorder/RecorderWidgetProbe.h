#pragma once

// Pixel and pointer probes of the recorder's drawn widgets.

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

namespace pierlane::testsupport {

// The widget drawn over `under`, without a window background of its own.
inline QImage drawnOver(QWidget& widget, const QColor& under)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(under);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The pointer enters the widget at `at`.
inline void pointerEnters(QWidget& widget, QPointF at = QPointF(2, 2))
{
    QEnterEvent enter(at, at, at);
    QApplication::sendEvent(&widget, &enter);
}

} // namespace pierlane::testsupport
