#include "widgets/WidgetAmbientWash.h"

#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>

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

namespace {

// Device rows of a tint filled at a time, `depth` rows in from the nearer of
// the frame's top and bottom edges. Through a frame's rounded clip a row
// holds a span or three where the sides run straight, and a row of a corner
// one for each partly covered pixel: many next to the top and bottom edges,
// where the corners turn flat, the more the finer the pixels, and fewer
// further in. The raster engine hands a fill of 96 spans or more to its
// helper threads and waits for them, which costs more than the fill; a band
// of twelve rows at scale 1 at the edges, fewer as the pixels get finer, a
// row more for every four further in and never more than 31 rows keeps
// below that.
int washBandRows(double deviceScale, int depth)
{
    return std::clamp(int(12 / deviceScale + 0.25 * std::max(depth, 0)), 1, 31);
}
// Below this many rows there is nothing to hand over.
constexpr int washBandedFrom = 96;

bool exactlyIdentity(const QTransform& t)
{
    return t.m11() == 1 && t.m22() == 1 && t.m12() == 0 && t.m21() == 0 && t.dx() == 0 && t.dy() == 0
        && t.m13() == 0 && t.m23() == 0 && t.m33() == 1;
}

// Calls `fill` once for each band of device rows of `area`, with the
// painter's clip cut to the band. The band is cut on whole device pixels, in
// device coordinates (through a world transform that undoes what lies
// beneath the painter's own, the pixel ratio and the redirection, where it
// undoes it exactly), so each pixel keeps the clip's coverage and is filled
// once: the pixels one fill through the whole clip gives. The fill itself
// is not touched.
template <typename Fill>
void fillInBands(QPainter& painter, const QRectF& area, const Fill& fill)
{
    const QTransform device = painter.deviceTransform();
    const QRect pixels = device.mapRect(area).toAlignedRect();
    if (device.type() > QTransform::TxScale || pixels.height() < washBandedFrom) {
        fill();
        return;
    }
    const QTransform world = painter.worldTransform();
    painter.save();
    painter.resetTransform();
    const QTransform undo = painter.deviceTransform().inverted();
    painter.setWorldTransform(undo);
    const bool exact = exactlyIdentity(painter.deviceTransform());
    painter.restore();
    if (!exact) {
        fill();
        return;
    }
    const double scale = std::abs(device.m22());
    for (int top = pixels.top(); top <= pixels.bottom();) {
        // As many rows as both of the band's ends allow.
        int rows = washBandRows(scale, top - pixels.top());
        while (rows > 1 && rows > washBandRows(scale, pixels.bottom() - (top + rows - 1)))
            --rows;
        painter.save();
        painter.setWorldTransform(undo);
        painter.setClipRect(QRect(pixels.left(), top, pixels.width(), rows), Qt::IntersectClip);
        painter.setWorldTransform(world);
        fill();
        painter.restore();
        top += rows;
    }
}

} // namespace

void WidgetAmbientWash::paint(QPainter& painter, const QRectF& widgetRect, const WidgetAmbientTint& tint)
{
    painter.save();
    painter.setClipRect(widgetRect, Qt::IntersectClip);
    if (!tint.region) {
        const double opacity = flatOpacity(tint);
        if (opacity > 0) {
            painter.setOpacity(painter.opacity() * opacity);
            fillInBands(painter, widgetRect, [&] { painter.fillRect(widgetRect, tint.color); });
        }
    } else {
        const AlbumAmbientRegion& region = *tint.region;
        const QRectF dock(widgetRect.topLeft() - region.origin, region.dockSize);
        const AlbumAmbientCanvas glow = canvas(tint, region);
        if (glow.paint) {
            // As glow.draw(painter, dock) draws it, with its gradient made once.
            painter.setOpacity(painter.opacity() * glow.layerOpacity());
            painter.setPen(Qt::NoPen);
            const QBrush gradient = glow.gradient(dock);
            fillInBands(painter, widgetRect, [&] { painter.fillRect(dock, gradient); });
        }
    }
    painter.restore();
}

} // namespace pierlane
