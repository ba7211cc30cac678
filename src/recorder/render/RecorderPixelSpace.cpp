/*
 * Turns lower-left coordinates into top-down image rows by subtracting from the image height, so a
 * second toImage with the same height undoes the first.
 */
#include "recorder/render/RecorderPixelSpace.h"

#include <cmath>

namespace pierlane::RecorderPixelSpace {

QRectF toImage(const QRectF& rect, double height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF toImage(const QPointF& point, double height)
{
    return QPointF(point.x(), height - point.y());
}

QPointF imageDirection(double angle)
{
    return QPointF(std::cos(angle), -std::sin(angle));
}

} // namespace pierlane::RecorderPixelSpace
