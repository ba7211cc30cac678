#pragma once

// How many device pixels one point of a painter's coordinates covers now:
// the scale of its device transform. Unlike the device's own pixel ratio it
// holds when a widget's painting is redirected into a picture of another
// ratio (QWidget::render into a 2x image), and it includes any scale the
// painter was given.

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace pierlane {

inline qreal painterPixelRatio(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    const qreal scale = std::hypot(transform.m11(), transform.m12());
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

} // namespace pierlane
