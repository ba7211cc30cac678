/*
 * Chooses how the switcher's glass looks and paints the rounded backgrounds of the switcher and
 * the profile strip. The look is settled first and then passed to paintSwitcherGlass; both paint
 * functions leave the painter's state as they found it.
 */
#include "dock/view/ProfileStripMaterial.h"

#include "widgets/kit/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace pierlane {

SwitcherGlassLook SwitcherGlass::look(bool glassAvailable) const
{
    // Tested first, so `reduced` and `dark` win over a glass material.
    if (reduced || dark || material == DockMaterial::solid)
        return SwitcherGlassLook::solidSurface;
    if (!glassAvailable || (material != DockMaterial::mooryGlass && material != DockMaterial::glass))
        return SwitcherGlassLook::ultraThinMaterial;
    return clarity == GlassClarity::soft ? SwitcherGlassLook::regularGlass : SwitcherGlassLook::clearGlass;
}

namespace ProfileStripMaterial {

bool glassAvailable()
{
    return false;
}

QColor fill()
{
    return QColor(30, 30, 33, 224);
}

void paint(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    painter.restore();
}

QColor ultraThinFill()
{
    return QColor(40, 40, 44, 110);
}

void paintSwitcherGlass(QPainter& painter, const QRectF& rect, SwitcherGlassLook look)
{
    // Half the height gives fully round ends: a rect 28 high gets radius 14.
    const double radius = rect.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Both glass looks share the translucent fill of ultraThinMaterial; only solidSurface differs.
    painter.setBrush(look == SwitcherGlassLook::solidSurface ? WidgetStyle::surface() : ultraThinFill());
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace ProfileStripMaterial
} // namespace pierlane
