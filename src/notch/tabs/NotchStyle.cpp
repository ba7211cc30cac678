/*
 * Holds each palette colour as a function-local static, built on the first call and then reused.
 * Callers get a copy, so changing its alpha for one drawing leaves the palette as it was.
 */
#include "notch/tabs/NotchStyle.h"

namespace pierlane {

QColor NotchStyle::ink()
{
    static const QColor colour = QColor::fromRgbF(0.018f, 0.018f, 0.018f, 1.0f);
    return colour;
}

QColor NotchStyle::secondary()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.66f);
    return colour;
}

QColor NotchStyle::faint()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.46f);
    return colour;
}

QColor NotchStyle::control()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.075f);
    return colour;
}

QColor NotchStyle::mint()
{
    static const QColor colour = QColor::fromRgbF(0.0f, 0.78f, 0.745f, 1.0f);
    return colour;
}

} // namespace pierlane
