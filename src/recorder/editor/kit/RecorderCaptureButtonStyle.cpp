/*
 * Turns a button's hover and press amounts into opacities and paints two button looks from them.
 * The static style functions hold the arithmetic and touch no widget; the button classes feed them
 * the hover, press and enabled state read from their base class and draw with the result.
 * Durations and the pressed scale are handed to the base through its constructor, so no animation
 * runs here. No opacity is stored between paints.
 */
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"

#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

#include <algorithm>

namespace pierlane {

namespace {

QPainterPath rounded(const QRectF& bounds, double radius)
{
    QPainterPath path;
    path.addRoundedRect(bounds, radius, radius);
    return path;
}

} // namespace

// The two terms blend, so the fill moves between hovered and pressed without a jump: hover 1 and
// press 0.5 give 0.05 + 0.5 * 0.055 = 0.0775, and press 1 gives 0.10 whatever the hover is.
double RecorderCaptureQuietButtonStyle::fillOpacity(double hover, double press, bool enabled)
{
    if (!enabled)
        return 0;
    hover = std::clamp(hover, 0.0, 1.0);
    press = std::clamp(press, 0.0, 1.0);
    // A press wins over the hover it happens under.
    return press * 0.10 + (1 - press) * hover * 0.055;
}

double RecorderCaptureQuietButtonStyle::opacity(bool enabled)
{
    return enabled ? 1 : 0.4;
}

double RecorderCapturePrimaryButtonStyle::fillOpacity(double hover, bool enabled)
{
    if (!enabled)
        return 0.35;
    // Half a hover gives 0.92 + 0.08 * 0.5 = 0.96. The clamp keeps the sum from passing 1.
    return 0.92 + 0.08 * std::clamp(hover, 0.0, 1.0);
}

double RecorderCapturePrimaryButtonStyle::borderOpacity(double hover, bool enabled)
{
    return enabled ? 0.25 * std::clamp(hover, 0.0, 1.0) : 0;
}

QColor RecorderCapturePrimaryButtonStyle::foreground()
{
    return QColor::fromRgbF(0, 0, 0, 0.85f);
}

RecorderCaptureQuietButton::RecorderCaptureQuietButton(SystemAppearance& appearance, const QString& text,
                                                       QWidget* parent)
    : HoverPressButton(appearance,
                       {RecorderCaptureQuietButtonStyle::hoverDuration, RecorderCaptureQuietButtonStyle::pressDuration,
                        RecorderCaptureQuietButtonStyle::pressedScale},
                       parent)
{
    setText(text);
}

QPainterPath RecorderCaptureQuietButton::shape(const QRectF& bounds) const
{
    return rounded(bounds, RecorderCaptureQuietButtonStyle::cornerRadius);
}

void RecorderCaptureQuietButton::paintBackground(QPainter& painter, const QRectF& bounds)
{
    const double fill = RecorderCaptureQuietButtonStyle::fillOpacity(currentHover(), currentPress(), isEnabled());
    // At rest and while disabled the fill is exactly 0, so nothing is drawn and what lies behind
    // stays visible.
    if (fill <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::withOpacity(WidgetStyle::primary(appearance().dark()), fill));
    painter.drawPath(shape(bounds));
}

// Only the quiet button overrides this: with no fill when disabled, it needs another way to look
// disabled. The primary button drops its fill to 0.35 instead.
double RecorderCaptureQuietButton::opacity() const
{
    return RecorderCaptureQuietButtonStyle::opacity(isEnabled());
}

RecorderCapturePrimaryButton::RecorderCapturePrimaryButton(SystemAppearance& appearance, const QString& text,
                                                           QWidget* parent)
    : HoverPressButton(appearance,
                       {RecorderCapturePrimaryButtonStyle::hoverDuration,
                        RecorderCapturePrimaryButtonStyle::pressDuration,
                        RecorderCapturePrimaryButtonStyle::pressedScale},
                       parent)
{
    setText(text);
    setFont(RecorderStyle::heading());
}

QPainterPath RecorderCapturePrimaryButton::shape(const QRectF& bounds) const
{
    return rounded(bounds, RecorderCapturePrimaryButtonStyle::cornerRadius);
}

void RecorderCapturePrimaryButton::paintBackground(QPainter& painter, const QRectF& bounds)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::withOpacity(
        RecorderStyle::selection(), RecorderCapturePrimaryButtonStyle::fillOpacity(currentHover(), isEnabled())));
    // Drawn in every state, since the primary fill never falls below 0.35.
    painter.drawPath(shape(bounds));
}

void RecorderCapturePrimaryButton::paintOverlay(QPainter& painter, const QRectF& bounds)
{
    const double edge = RecorderCapturePrimaryButtonStyle::borderOpacity(currentHover(), isEnabled());
    if (edge <= 0)
        return;
    // Stroked inside the edge: the line's centre lies half a width in.
    const double half = RecorderCapturePrimaryButtonStyle::borderWidth / 2;
    // With a width of 1 the line's centre runs 0.5 inside at radius 11.5, so its outer side
    // follows the radius 12 corner of shape().
    const double radius = RecorderCapturePrimaryButtonStyle::cornerRadius - half;
    // drawRoundedRect also fills with the current brush, so a brush left on the painter would
    // cover the button.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(WidgetStyle::withOpacity(Qt::white, edge), RecorderCapturePrimaryButtonStyle::borderWidth));
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), radius, radius);
}

QColor RecorderCapturePrimaryButton::labelInk() const
{
    return RecorderCapturePrimaryButtonStyle::foreground();
}

} // namespace pierlane
