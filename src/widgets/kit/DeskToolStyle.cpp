/*
 * Supplies the colours and fonts of the desk tools. Fixed colours are built on first use and
 * handed out as copies, so a caller may alter what it gets. Adaptive colours hold two plain
 * numbers and become a QColor only when resolved for a light or dark appearance.
 */
#include "widgets/kit/DeskToolStyle.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/NativeTypography.h"

namespace pierlane {

QColor DeskToolAdaptiveColor::resolve(bool darkAppearance) const
{
    return DeskToolStyle::rgb(darkAppearance ? dark : light);
}

// Asks for the appearance at the moment of the call. The returned colour does not follow later
// changes, so whoever keeps it has to resolve it again.
QColor DeskToolAdaptiveColor::resolve(const SystemAppearance& appearance) const
{
    return resolve(appearance.dark());
}

} // namespace pierlane

namespace pierlane::DeskToolStyle {

// The name "Mint" becomes "PierLane.Tool.Mint". Light comes before dark, in the order of the
// struct's fields; both are plain numbers, so a swap would compile unnoticed.
DeskToolAdaptiveColor adaptive(const QString& name, std::uint32_t light, std::uint32_t dark)
{
    // Only the two numbers are kept: resolving touches no shared state, so
    // any thread may resolve the colour.
    return {adaptivePrefix + name, light, dark};
}

QColor rgb(std::uint32_t value)
{
    // 0x123456 gives 18, 52 and 86. The masks drop the top byte, so 0xFF123456 gives the same
    // colour, and `fromRgb` fills in full opacity by default.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

// Each colour is made once (function-local statics are initialised under a
// once-guard) and copied out afterwards.

QColor accent()
{
    static const QColor colour = QColor::fromRgbF(0.64f, 0.89f, 0.79f);
    return colour;
}

QColor secondary()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.6f);
    return colour;
}

QColor success()
{
    // Goes through `accent`, so a change of the accent carries over to the success colour.
    return accent();
}

QColor warning()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.78f, 0.42f);
    return colour;
}

QColor error()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.48f, 0.49f);
    return colour;
}

QColor background()
{
    static const QColor colour = QColor::fromRgbF(0.055f, 0.055f, 0.055f);
    return colour;
}

QColor primary()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.94f);
    return colour;
}

QColor separator()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.07f);
    return colour;
}

QColor inset()
{
    static const QColor colour = QColor::fromRgbF(0, 0, 0, 0.2f);
    return colour;
}

QColor selection()
{
    // The lambda lets the colour be adjusted before it is stored, and runs only once. `accent`
    // returns a copy, so lowering the alpha here leaves the shared accent opaque.
    static const QColor colour = [] {
        QColor made = accent();
        made.setAlphaF(0.12f);
        return made;
    }();
    return colour;
}

QColor hover()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.085f);
    return colour;
}

QColor raised()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.055f);
    return colour;
}

QColor sidebar()
{
    static const QColor colour = QColor::fromRgbF(0, 0, 0, 0.18f);
    return colour;
}

QColor canvas()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.018f);
    return colour;
}

QColor primaryLabel()
{
    // The alpha is out of 255: 217 / 255 is about 0.85.
    static const QColor colour(255, 255, 255, 217);
    return colour;
}

QColor secondaryLabel()
{
    // 140 / 255 is about 0.55.
    static const QColor colour(255, 255, 255, 140);
    return colour;
}

QFont title()
{
    // Unlike the colours, the fonts are not kept here: each call asks `NativeTypography` again.
    return NativeTypography::systemFont(20, QFont::Medium);
}

QFont body()
{
    return NativeTypography::systemFont(13);
}

QFont heading()
{
    // The same size as `body`, so only the weight sets a heading apart from the text below it.
    return NativeTypography::systemFont(13, QFont::DemiBold);
}

QFont caption()
{
    return NativeTypography::systemFont(11);
}

} // namespace pierlane::DeskToolStyle
