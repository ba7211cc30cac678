#include "widgets/kit/WidgetBackingSurface.h"

#include "widgets/kit/WidgetStyle.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pierlane {

namespace {

// How far along each edge a continuous corner of radius r begins.
constexpr double cornerExtent = 1.28;
// Eight times how deep a circular arc of radius 1 reaches into its corner at
// its midpoint: the cubic's control points are placed so that its own
// midpoint (e/8 + 3c/8 from the corner's edges) lies where the arc's does.
constexpr double arcMidpointDepth = 8 * (1 - 1 / std::numbers::sqrt2);

QColor surfaceWhite(double alpha)
{
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

double WidgetBackingSurface::backingAmount() const
{
    const double backing = settings.widgetBacking;
    // A NaN differs from the default, so it takes the first branch and becomes 0.
    const bool stored = isDark || settings.widgetBackingCustomized.value_or(false) || backing != defaultBacking;
    if (!stored)
        return lightDefaultBacking;
    return GlassBacking::clamped(backing);
}

double WidgetBackingSurface::strength() const
{
    return std::min(backingAmount() / defaultBacking, 1.0);
}

double WidgetBackingSurface::coverage() const
{
    const double veil = backingAmount();
    if (!drawsBase())
        return veil;
    const double base = strength();
    return base + veil * (1 - base);
}

void WidgetBackingSurface::paint(QPainter& painter, const QRectF& rect) const
{
    if (!drawsAnything() || rect.isEmpty() || painter.opacity() <= 0)
        return;
    if (painter.opacity() >= 1) {
        paintLayers(painter, rect);
        return;
    }
    // A fade dims the plate as one picture: composed apart, then drawn once
    // at the painter's opacity, so the base does not show through the veil.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio)));
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        paintLayers(layerPainter, QRectF(QPointF(0, 0), rect.size()));
    }
    painter.drawImage(rect.topLeft(), layer);
}

void WidgetBackingSurface::paintLayers(QPainter& painter, const QRectF& rect) const
{
    const double amount = backingAmount();
    const double layerStrength = strength();
    const QPainterPath plate = shape(rect, cornerRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    if (drawsBase()) {
        QLinearGradient base(rect.topLeft(), rect.bottomLeft());
        base.setColorAt(0, WidgetStyle::surfaceTop());
        base.setColorAt(1, WidgetStyle::surfaceBottom());
        painter.setOpacity(layerStrength);
        painter.fillPath(plate, base);
    }

    painter.setOpacity(amount);
    painter.fillPath(plate, Qt::white);

    // The edge is stroked inside the shape: a path inset by half the line.
    const double half = edgeWidth / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    if (!inner.isEmpty()) {
        QLinearGradient edge(rect.topLeft(), rect.bottomLeft());
        edge.setColorAt(0, surfaceWhite(edgeTopOpacity()));
        edge.setColorAt(1, surfaceWhite(edgeBottomOpacity));
        QPen pen(QBrush(edge), edgeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setOpacity(layerStrength);
        painter.strokePath(shape(inner, std::max(cornerRadius - half, 0.0)), pen);
    }
    painter.restore();
}

QPainterPath WidgetBackingSurface::shape(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double r = std::isfinite(radius) ? std::clamp(radius, 0.0, std::max(half, 0.0)) : 0.0;
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // e: where the corner leaves each edge; c: its control points' distance
    // from the corner. When e is cut short by a short side the control points
    // move out until the corner is the plain circular arc (e = r).
    const double e = std::min(cornerExtent * r, half);
    const double c = (arcMidpointDepth * r - e) / 3;

    const double left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    path.moveTo(left + e, top);
    path.lineTo(right - e, top);
    path.cubicTo(right - c, top, right, top + c, right, top + e);
    path.lineTo(right, bottom - e);
    path.cubicTo(right, bottom - c, right - c, bottom, right - e, bottom);
    path.lineTo(left + e, bottom);
    path.cubicTo(left + c, bottom, left, bottom - c, left, bottom - e);
    path.lineTo(left, top + e);
    path.cubicTo(left, top + c, left + c, top, left + e, top);
    path.closeSubpath();
    return path;
}

} // namespace pierlane
