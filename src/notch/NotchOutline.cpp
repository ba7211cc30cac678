/*
 * Hit test and pixel region both start from path(), so they follow the same silhouette and
 * progress.
 */
#include "notch/NotchOutline.h"

#include "notch/NotchSilhouette.h"

namespace pierlane {

QPainterPath NotchOutline::path(const QRectF& rect) const
{
    QPainterPath outline = NotchSilhouette::path(rect, progress);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

bool NotchOutline::contains(const QRectF& rect, const QPointF& point) const
{
    return path(rect).contains(point);
}

QRegion NotchOutline::region(const QRectF& rect) const
{
    const QPainterPath outline = path(rect);
    if (outline.isEmpty())
        return {};
    // The polygon carries no fill rule, so winding is passed again.
    return QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
}

} // namespace pierlane
