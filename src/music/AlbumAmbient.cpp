/*
 * Computes the strength, reach and colours of the album glow and paints it as a single gradient
 * fill. The paint is made once from a palette, and the canvas combines it with strength, source
 * and reach. Drawing applies the layer opacity to the painter, then fills with a brush whose stops
 * carry the base opacity, so the two factors multiply.
 */
#include "music/AlbumAmbient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

double chroma(const AlbumColor& colour)
{
    return std::max({colour.red, colour.green, colour.blue}) - std::min({colour.red, colour.green, colour.blue});
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(clampedToUnit(colour.alphaF() * opacity)));
    return colour;
}

} // namespace

double AlbumAmbientStyle::chromaWeight(const AlbumPalette& palette)
{
    const double strongest = std::max(chroma(palette.primary), chroma(palette.secondary));
    // A strongest chroma of 0.1 gives 0.4 x 0.65 + 0.35 = 0.61.
    return std::min(4 * strongest, 1.0) * 0.65 + 0.35;
}

double AlbumSpreadGeometry::radius(const QSizeF& size, const QPointF& source, double spread)
{
    const double dx = size.width() * std::max(source.x(), 1 - source.x());
    const double dy = size.height() * std::max(source.y(), 1 - source.y());
    double scale = 1;
    // The negated comparison also catches NaN, which would fail a plain test for a negative
    // spread.
    if (!(spread >= 0))
        scale = 0;
    else if (spread < 1)
        scale = spread;
    // For a 200 x 100 canvas with its source at (0.5, 0), both distances are 100, so a full spread
    // gives about 177. The floor keeps the radius above zero for an empty canvas or a spread of 0.
    return std::max(1.25 * std::hypot(dx, dy) * scale, 0.01);
}

double AlbumSpreadGeometry::coverage(double distance, double spread)
{
    if (!(spread > 0))
        return 0;
    const double reach = spread < 1 ? 1.25 * spread : 1.25;
    // Smooth easing without a visible edge: at spread 0.4 the reach is 0.5, so a distance of 0.35
    // gives t = 0.5 and half coverage, and 0.2 or less gives full coverage.
    const double t = clampedToUnit((reach - std::max(distance, 0.0)) / 0.3);
    return t * t * (3 - 2 * t);
}

AlbumAmbientPaint AlbumAmbientPaint::make(const AlbumPalette& palette)
{
    return {palette, palette.primary.vivid(1.45, 0.3), palette.secondary.vivid(1.45, 0.3),
            AlbumAmbientStyle::chromaWeight(palette)};
}

double AlbumAmbientCanvas::baseOpacity() const
{
    if (!paint)
        return 0;
    const double base = strength >= 0 ? std::min(1.7 * strength, 0.8) * 0.75 : 0;
    return base * paint->chromaWeight;
}

double AlbumAmbientCanvas::layerOpacity() const
{
    return clampedToUnit(source ? 8 * reachScale : reachScale);
}

void AlbumAmbientCanvas::draw(QPainter& painter, const QRectF& rect) const
{
    if (!paint)
        return;
    painter.save();
    // Multiplies into the opacity already set, so a fade applied by the caller is kept.
    painter.setOpacity(painter.opacity() * layerOpacity());
    fillGradient(painter, rect);
    painter.restore();
}

void AlbumAmbientCanvas::fillGradient(QPainter& painter, const QRectF& rect) const
{
    if (!paint)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect, gradient(rect));
    painter.restore();
}

QBrush AlbumAmbientCanvas::gradient(const QRectF& rect) const
{
    if (!paint)
        return QBrush();
    const double a = baseOpacity();
    if (!source) {
        QLinearGradient gradient(rect.left(), rect.top(), rect.right(), rect.top());
        gradient.setColorAt(0, withOpacity(paint->primary, a));
        gradient.setColorAt(0.5, withOpacity(paint->secondary, 0.9 * a));
        gradient.setColorAt(1, withOpacity(paint->primary, 0.85 * a));
        return QBrush(gradient);
    }
    const QPointF centre(rect.left() + source->x() * rect.width(), rect.top() + source->y() * rect.height());
    QRadialGradient gradient(centre, AlbumSpreadGeometry::radius(rect.size(), *source, reachScale));
    gradient.setColorAt(0, withOpacity(paint->primary, a));
    gradient.setColorAt(0.35, withOpacity(paint->secondary, 0.82 * a));
    gradient.setColorAt(0.7, withOpacity(paint->primary, 0.55 * a));
    gradient.setColorAt(0.88, withOpacity(paint->secondary, 0.3 * a));
    // A gradient repeats its last stop beyond its end, so a clear stop here leaves everything
    // outside the radius unpainted.
    gradient.setColorAt(1, Qt::transparent);
    return QBrush(gradient);
}

} // namespace pierlane
