/*
 * Draws the desk tools' text buttons, plain or prominent, as a filled pill with a border. The
 * style maps hover, press, contrast and the enabled state to colours and an opacity, and the
 * button passes it the eased values of its base class each time it paints. The fill and the hit
 * area come from one path, while the border is stroked separately.
 */
#include "widgets/kit/DeskToolActionStyle.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

QFont DeskToolActionStyle::font()
{
    return NativeTypography::systemFont(fontSize, QFont::Medium);
}

QColor DeskToolActionStyle::textColor() const
{
    return prominent ? QColor(Qt::black) : DeskToolStyle::primary();
}

QColor DeskToolActionStyle::fill(double hover) const
{
    // A prominent button keeps its accent fill under the pointer.
    if (prominent)
        return DeskToolStyle::accent();
    // The hover goes on unclamped, unlike the press in `opacity`, so callers keep it within 0 ...
    // 1.
    return WidgetStyle::mix(DeskToolStyle::raised(), DeskToolStyle::hover(), hover);
}

QColor DeskToolActionStyle::border(bool increasedContrast) const
{
    return WidgetStyle::withOpacity(Qt::white, increasedContrast ? 0.5 : 0.09);
}

// A press of 0.5 gives 1 - 0.14 * 0.5 = 0.93. The disabled value is returned first and leaves the
// press out.
double DeskToolActionStyle::opacity(double press, bool enabled) const
{
    if (!enabled)
        return 0.5;
    return 1 - (1 - 0.86) * std::clamp(press, 0.0, 1.0);
}

DeskToolActionButton::DeskToolActionButton(SystemAppearance& appearance, const QString& text,
                                           DeskToolActionStyle style, QWidget* parent)
    : HoverPressButton(appearance,
                       {DeskToolActionStyle::hoverDuration, DeskToolActionStyle::pressDuration,
                        DeskToolActionStyle::pressedScale},
                       parent)
    , m_style(style)
{
    setText(text);
    setFont(DeskToolActionStyle::font());
    setContentsMargins(DeskToolActionStyle::horizontalPadding, DeskToolActionStyle::verticalPadding,
                       DeskToolActionStyle::horizontalPadding, DeskToolActionStyle::verticalPadding);
    // Fixed both ways, so a layout gives the button its size hint and neither stretches nor
    // squeezes it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The settings object is made in the call to the other constructor, before there is a button to be
// its parent, so it has to be on the heap and is adopted in the body.
DeskToolActionButton::DeskToolActionButton(const QString& text, DeskToolActionStyle style, QWidget* parent)
    : DeskToolActionButton(*new MemorySystemAppearance(), text, style, parent)
{
    // Made before the button existed; the button adopts it.
    appearance().setParent(this);
}

QSize DeskToolActionButton::sizeHint() const
{
    QSize size = HoverPressButton::sizeHint();
    // Only the height has a floor: a base hint 29 high becomes 32, one 40 high stays as it is.
    size.setHeight(std::max(size.height(), int(std::ceil(DeskToolActionStyle::minimumHeight))));
    return size;
}

// `paintBackground` fills this same path, so a change here moves the drawn edge with the hit area.
// `paintOverlay` builds its own rounded rectangle and must be kept in step.
QPainterPath DeskToolActionButton::shape(const QRectF& bounds) const
{
    QPainterPath path;
    path.addRoundedRect(bounds, DeskToolActionStyle::cornerRadius, DeskToolActionStyle::cornerRadius);
    return path;
}

void DeskToolActionButton::paintBackground(QPainter& painter, const QRectF& bounds)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.fill(currentHover()));
    painter.drawPath(shape(bounds));
}

void DeskToolActionButton::paintOverlay(QPainter& painter, const QRectF& bounds)
{
    // Stroked inside the edge: the line's centre lies half a width in.
    const double half = DeskToolActionStyle::borderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_style.border(appearance().increaseContrast()), DeskToolActionStyle::borderWidth));
    const QRectF inner = bounds.adjusted(half, half, -half, -half);
    // 10 - 0.5 = 9.5 keeps the stroke's outer edge on the fill's corner.
    painter.drawRoundedRect(inner, DeskToolActionStyle::cornerRadius - half, DeskToolActionStyle::cornerRadius - half);
}

// Increase Contrast plays no part here: it changes this button's border but not its press dimming.
double DeskToolActionButton::opacity() const
{
    return m_style.opacity(currentPress(), isEnabled());
}

QColor DeskToolActionButton::labelInk() const
{
    return m_style.textColor();
}

} // namespace pierlane
