/*
 * Holds the window shape arithmetic, which needs no window system, and the input shape defaults
 * for a backend that has none.
 */
#include "platform/WindowCompositing.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

void WindowCompositing::setInputShape(WId, const std::optional<QRegion>&)
{
}

std::optional<QRegion> WindowCompositing::inputShape(WId)
{
    return std::nullopt;
}

QRegion WindowCompositing::roundedShape(QSize size, double radius)
{
    if (size.isEmpty())
        return {};
    // std::clamp would let NaN through, so it is replaced first; a negative radius ends at 0 and
    // gives the plain rectangle.
    const double usable = std::isfinite(radius) ? radius : 0.0;
    const double r = std::clamp(usable, 0.0, std::min(size.width(), size.height()) / 2.0);
    if (r <= 0)
        return QRegion(QRect(QPoint(0, 0), size));
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
    return QRegion(path.toFillPolygon().toPolygon());
}

QRegion WindowCompositing::withEdgePixels(const QRegion& shape)
{
    // The union of nine copies shifted by at most one pixel: a single pixel grows to 3 by 3.
    QRegion grown = shape;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0)
                grown += shape.translated(dx, dy);
        }
    }
    return grown;
}

QRegion WindowCompositing::roundedShape(QSize size, double radius, double ratio)
{
    const double scale = std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
    // 101 by 51 points at ratio 1.5 round to 152 by 77 pixels; a radius of 10 becomes 15.
    return roundedShape((QSizeF(size) * scale).toSize(), radius * scale);
}

} // namespace pierlane
