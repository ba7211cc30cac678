/*
 * Turns hover, press, the enabled state and Increase Contrast into opacities and a brightness, and
 * paints a button from them. The style's static functions hold the arithmetic and know no widget.
 * The button's `current...` methods feed them the eased hover and the contrast setting as it is at
 * that moment, and the paint methods draw what those return. Padding is counted twice on purpose,
 * in the contents margins and in the size hint, so both must change together.
 */
#include "widgets/kit/CompanionControlStyle.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

// Disabled is tested first, so `pressed` has no effect on a disabled control.
double CompanionControlStyle::opacity(bool enabled, bool pressed, bool increasedContrast)
{
    if (!enabled)
        return increasedContrast ? 0.65 : 0.5;
    // A pressed control under Increase Contrast does not dim.
    return pressed && !increasedContrast ? 0.88 : 1;
}

// Grows linearly with the hover: at 0.5 the fill is 0.03, or 0.05 under Increase Contrast. The
// clamp keeps a hover outside 0 ... 1 from giving a negative or too strong fill.
double CompanionControlStyle::surfaceOpacity(double activeHover, bool increasedContrast)
{
    return (increasedContrast ? 0.10 : 0.06) * std::clamp(activeHover, 0.0, 1.0);
}

// An empty result means no border at all, while a resting control under Increase Contrast already
// has one at 0.5. A hover of 0.5 gives 0.5 + 0.35 * 0.5 = 0.675.
std::optional<double> CompanionControlStyle::borderOpacity(double activeHover, bool increasedContrast)
{
    if (!increasedContrast)
        return std::nullopt;
    return 0.5 + (0.85 - 0.5) * std::clamp(activeHover, 0.0, 1.0);
}

double CompanionControlStyle::brightness(double activeHover, bool increasedContrast)
{
    return increasedContrast ? 0 : 0.035 * std::clamp(activeHover, 0.0, 1.0);
}

namespace {

// Made before the button exists; the button adopts it as its child.
MemorySystemAppearance& ownAppearance()
{
    // The reference stands for an object that nobody owns yet. It must be on the heap, because the
    // button's constructor makes it a child and Qt deletes children with their parent.
    return *new MemorySystemAppearance();
}

} // namespace

CompanionButton::CompanionButton(SystemAppearance& appearance, const CompanionControlStyle& style, QWidget* parent)
    : HoverPressButton(appearance,
                       {CompanionControlStyle::hoverDuration, CompanionControlStyle::pressDuration,
                        CompanionControlStyle::pressedScale},
                       parent)
    , m_style(style)
{
    applyMargins();
}

CompanionButton::CompanionButton(const CompanionControlStyle& style, QWidget* parent)
    : HoverPressButton(ownAppearance(),
                       {CompanionControlStyle::hoverDuration, CompanionControlStyle::pressDuration,
                        CompanionControlStyle::pressedScale},
                       parent)
    , m_style(style)
{
    // Ownership can only be settled here, once the base class is built. Children are deleted in
    // the QWidget destructor, so the settings object is still there while the base button's own
    // destructor runs.
    appearance().setParent(this);
    applyMargins();
}

CompanionButton::~CompanionButton() = default;

void CompanionButton::applyMargins()
{
    // Rounded up so that a fractional padding is not cut short: 8.25 becomes 9 on each side.
    const int side = int(std::ceil(m_labelPadding + m_style.horizontalPadding));
    setContentsMargins(side, 0, side, 0);
    // The size hint depends on the padding too, so the layout has to ask for it again.
    updateGeometry();
}

// Hides the base class's version that takes a size, and passes the stored size, so the symbol and
// its size may be set in either order.
void CompanionButton::setSymbol(const QString& symbol)
{
    HoverPressButton::setSymbol(symbol, m_symbolSize);
}

void CompanionButton::setLabelPadding(double horizontal)
{
    m_labelPadding = horizontal;
    applyMargins();
}

void CompanionButton::setSymbolSize(int size)
{
    m_symbolSize = size;
    HoverPressButton::setSymbol(symbol(), size);
}

// The symbol size counts towards the height even when no symbol is set. A label of 40 by 15 with a
// style padding of 8, no label padding and a minimum height of 28 gives 56 by 28.
QSize CompanionButton::sizeHint() const
{
    const QSize label = labelSize();
    const int width = label.width() + int(std::ceil(2 * (m_labelPadding + m_style.horizontalPadding)));
    int height = std::max(label.height(), m_symbolSize);
    if (m_style.minimumHeight)
        height = std::max(height, int(std::ceil(*m_style.minimumHeight)));
    return QSize(width, height);
}

QPainterPath CompanionButton::shape(const QRectF& bounds) const
{
    // The whole rectangle takes clicks; the rounded surface is only drawn.
    QPainterPath path;
    path.addRect(bounds);
    return path;
}

double CompanionButton::currentSurfaceOpacity() const
{
    if (!m_style.showsHoverSurface)
        return 0;
    return CompanionControlStyle::surfaceOpacity(currentHover(), appearance().increaseContrast());
}

std::optional<double> CompanionButton::currentBorderOpacity() const
{
    if (!m_style.showsHoverSurface)
        return std::nullopt;
    return CompanionControlStyle::borderOpacity(currentHover(), appearance().increaseContrast());
}

double CompanionButton::currentBrightness() const
{
    return CompanionControlStyle::brightness(currentHover(), appearance().increaseContrast());
}

void CompanionButton::paintBackground(QPainter& painter, const QRectF& bounds)
{
    const double fill = currentSurfaceOpacity();
    // At rest the hover is 0 and so is the fill, which ends the painting here; a style without a
    // hover surface takes the same way out.
    if (fill <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::withOpacity(WidgetStyle::brightened(m_style.surfaceInk, currentBrightness()), fill));
    painter.drawRoundedRect(bounds, CompanionControlStyle::cornerRadius, CompanionControlStyle::cornerRadius);
}

void CompanionButton::paintOverlay(QPainter& painter, const QRectF& bounds)
{
    const std::optional<double> border = currentBorderOpacity();
    if (!border)
        return;
    // Stroked inside the edge: the line's centre lies half a width in.
    const double half = CompanionControlStyle::borderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(WidgetStyle::withOpacity(m_style.surfaceInk, *border),
                        CompanionControlStyle::borderWidth));
    // The radius shrinks with the inset, 9 - 0.5 = 8.5, so the line's outer edge follows the
    // surface's own corner of 9.
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), CompanionControlStyle::cornerRadius - half,
                            CompanionControlStyle::cornerRadius - half);
}

// Half a press gives 1 + (0.88 - 1) * 0.5 = 0.94. Under Increase Contrast both ends are 1, so the
// press changes nothing. A disabled button returns early and ignores a press that is still easing
// out.
double CompanionButton::opacity() const
{
    const bool contrast = appearance().increaseContrast();
    const bool enabled = isEnabled();
    if (!enabled)
        return CompanionControlStyle::opacity(false, false, contrast);
    // Eased with the press: from the resting opacity to the pressed one.
    const double resting = CompanionControlStyle::opacity(true, false, contrast);
    const double pressed = CompanionControlStyle::opacity(true, true, contrast);
    return resting + (pressed - resting) * currentPress();
}

QColor CompanionButton::labelInk() const
{
    // The Active group is named so that a disabled button or an inactive window does not switch
    // the ink; disabled feedback comes from `opacity` instead.
    return WidgetStyle::brightened(palette().color(QPalette::Active, QPalette::ButtonText), currentBrightness());
}

} // namespace pierlane
