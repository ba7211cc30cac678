/*
 * Supplies the shared palette and some small colour and radius arithmetic as free functions. Fixed
 * colours live in function-local statics, text colours are resolved on each call from a light and
 * dark pair, and the accent and status colours are passed on from DeskToolStyle. The arithmetic
 * functions keep no state and return new values.
 */
#include "widgets/kit/WidgetStyle.h"

#include "widgets/kit/DeskToolStyle.h"

#include <algorithm>

namespace pierlane::WidgetStyle {

namespace {

using DeskToolStyle::rgb;

// A text colour that follows the appearance: the dark value in a dark
// appearance, the light one in every other.
DeskToolAdaptiveColor foreground(unsigned light, unsigned dark)
{
    return {QString(), light, dark};
}

} // namespace

// Function-local statics: each colour is made once, under the compiler's
// once-guard, and copied out afterwards.

QColor surface()
{
    static const QColor colour = rgb(0x111111);
    return colour;
}

QColor inner()
{
    static const QColor colour = rgb(0x181818);
    return colour;
}

QColor control()
{
    static const QColor colour = rgb(0x1B1B1B);
    return colour;
}

QColor hover()
{
    static const QColor colour = rgb(0x1D1D1D);
    return colour;
}

QColor primary(bool dark)
{
    static const DeskToolAdaptiveColor colour = foreground(0x151515, 0xF5F5F5);
    return colour.resolve(dark);
}

QColor secondary(bool dark)
{
    static const DeskToolAdaptiveColor colour = foreground(0x3D3D3D, 0xA3A3A3);
    return colour.resolve(dark);
}

QColor tertiary(bool dark)
{
    static const DeskToolAdaptiveColor colour = foreground(0x505050, 0x858585);
    return colour.resolve(dark);
}

QColor glassSilver()
{
    static const QColor colour = rgb(0xDADADA);
    return colour;
}

QColor border()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.06f);
    return colour;
}

QColor blue()
{
    return DeskToolStyle::accent();
}

QColor cyan()
{
    return DeskToolStyle::accent();
}

QColor green()
{
    return DeskToolStyle::success();
}

QColor orange()
{
    return DeskToolStyle::warning();
}

QColor red()
{
    return DeskToolStyle::error();
}

QColor purple()
{
    static const QColor colour = rgb(0xB693F6);
    return colour;
}

QColor surfaceTop()
{
    // Forwarding, here and in surfaceBottom, keeps both stops equal when the surface colour
    // changes.
    return surface();
}

QColor surfaceBottom()
{
    return surface();
}

double radius(double height, double dockHeight, double dockRadius)
{
    // A widget 48 high in a dock 64 high has an inset of 8, so a dock radius of 20 gives 12. A
    // dock radius of 40 is first cut to 32 and gives 24, exactly half the widget's height.
    const double inset = (dockHeight - height) / 2;
    const double base = dockRadius > dockHeight / 2 ? dockHeight / 2 : dockRadius;
    const double r = inset >= 0 ? base - inset : base; // a NaN inset takes nothing off
    return std::min(std::max(r, 0.0), std::max(height / 2, 0.0));
}

QColor brightened(const QColor& colour, double amount)
{
    // Written as a negation so that a NaN amount also returns the colour untouched.
    if (!(amount > 0))
        return colour;
    // Only the upper end needs a limit because the amount is positive here: 0.9 plus 0.2 stops at
    // 1.
    auto up = [amount](float c) { return float(std::min(1.0, c + amount)); };
    return QColor::fromRgbF(up(colour.redF()), up(colour.greenF()), up(colour.blueF()), colour.alphaF());
}

QColor withOpacity(QColor colour, double opacity)
{
    // NaN would pass through std::clamp, so it is mapped to 0, fully transparent. Otherwise the
    // opacities multiply: a colour at 0.5 drawn at 0.5 ends at 0.25.
    opacity = std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0);
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    // The ends return their colour as it is, and a NaN t counts as 0.
    if (!(t > 0))
        return from;
    if (t >= 1)
        return to;
    // A channel going from 0.2 to 0.6 at t = 0.25 becomes 0.3. The channels are not weighted by
    // opacity, so even a fully transparent end pulls the colour towards its own red, green and
    // blue.
    const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace pierlane::WidgetStyle
