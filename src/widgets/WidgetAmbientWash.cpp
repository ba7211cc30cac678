#include "widgets/WidgetAmbientWash.h"

#include <QPainter>

#include <algorithm>

namespace pierlane {

// QPointF's and QSizeF's own comparisons are fuzzy; the tint compares exactly.
bool operator==(const AlbumAmbientRegion& a, const AlbumAmbientRegion& b)
{
    return a.palette == b.palette && a.source.x() == b.source.x() && a.source.y() == b.source.y()
        && a.dockSize.width() == b.dockSize.width() && a.dockSize.height() == b.dockSize.height()
        && a.origin.x() == b.origin.x() && a.origin.y() == b.origin.y();
}

bool operator==(const WidgetAmbientTint& a, const WidgetAmbientTint& b)
{
    return a.color == b.color && a.strength == b.strength && a.distance == b.distance && a.spread == b.spread
        && a.region == b.region;
}

double WidgetAmbientWash::flatOpacity(const WidgetAmbientTint& tint)
{
    const double opacity = AlbumSpreadGeometry::coverage(tint.distance, tint.spread) * tint.strength;
    if (!(opacity > 0))
        return 0;
    return std::min(opacity, 1.0);
}

AlbumAmbientCanvas WidgetAmbientWash::canvas(const WidgetAmbientTint& tint, const AlbumAmbientRegion& region)
{
    return {AlbumAmbientPaint::make(region.palette), region.source, tint.strength, tint.spread};
}

void WidgetAmbientWash::paint(QPainter& painter, const QRectF& widgetRect, const WidgetAmbientTint& tint)
{
    painter.save();
    painter.setClipRect(widgetRect, Qt::IntersectClip);
    if (!tint.region) {
        const double opacity = flatOpacity(tint);
        if (opacity > 0) {
            painter.setOpacity(painter.opacity() * opacity);
            painter.fillRect(widgetRect, tint.color);
        }
    } else {
        const AlbumAmbientRegion& region = *tint.region;
        const QRectF dock(widgetRect.topLeft() - region.origin, region.dockSize);
        canvas(tint, region).draw(painter, dock);
    }
    painter.restore();
}

} // namespace pierlane
