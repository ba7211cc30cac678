/*
 * Gives the notch's buttons one fixed companion style and paints the matching surface and border
 * for controls that draw themselves. Such a control gets its opacities from the header's helpers
 * first, then passes them to the two paint functions.
 */
#include "notch/tabs/NotchPressStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace pierlane {

CompanionControlStyle NotchPressStyle::style()
{
    return CompanionControlStyle{true, Qt::white, 0, std::nullopt};
}

CompanionButton* NotchPressStyle::makeButton(SystemAppearance& appearance, QWidget* parent)
{
    return new CompanionButton(appearance, style(), parent);
}

void NotchPressStyle::paintSurface(QPainter& painter, const QRectF& bounds, double opacity)
{
    if (opacity <= 0)
        return;
    QColor fill = content();
    fill.setAlphaF(float(opacity));
    QPainterPath path;
    path.addRoundedRect(bounds, CompanionControlStyle::cornerRadius, CompanionControlStyle::cornerRadius);
    painter.fillPath(path, fill);
}

void NotchPressStyle::paintBorder(QPainter& painter, const QRectF& bounds, std::optional<double> opacity)
{
    if (!opacity)
        return;
    QColor ink = content();
    ink.setAlphaF(float(*opacity));
    // Stroked inside the edge: the line's centre lies half a width in.
    const double half = CompanionControlStyle::borderWidth / 2;
    // The pen and brush are set on the caller's painter, so they are put back afterwards;
    // paintSurface() changes neither.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, CompanionControlStyle::borderWidth));
    // The radius shrinks by the same half width as the rectangle, so the stroke's outer edge
    // follows the corners paintSurface() fills.
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), CompanionControlStyle::cornerRadius - half,
                            CompanionControlStyle::cornerRadius - half);
    painter.restore();
}

} // namespace pierlane
