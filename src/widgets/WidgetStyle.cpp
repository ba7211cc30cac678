/*
 * Builds the kit's fixed colours, with a flag picking between two greys for text; blue forwards to
 * green, so both stay one mint.
 */
#include "widgets/WidgetStyle.h"

namespace pierlane::WidgetStyle {

QColor green()
{
    return QColor::fromRgbF(0.64f, 0.89f, 0.79f);
}

QColor surface()
{
    return QColor(0x11, 0x11, 0x11);
}

QColor inner()
{
    return QColor(0x18, 0x18, 0x18);
}

QColor primary(bool dark)
{
    return QColor::fromRgb(dark ? 0xF5F5F5 : 0x151515);
}

QColor blue() { return green(); }

QColor secondary(bool dark)
{
    return QColor::fromRgb(dark ? 0xA3A3A3 : 0x3D3D3D);
}

} // namespace pierlane::WidgetStyle
