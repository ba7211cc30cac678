#include "music/AlbumPalette.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double clampedToUnit(double value)
{
    if (!(value > 0))
        return 0;
    return std::min(value, 1.0);
}

QColor AlbumColor::vivid(double saturation, double minBrightness) const
{
    const double luma = 0.299 * red + 0.587 * green + 0.114 * blue;
    double r = clampedToUnit(luma + saturation * (red - luma));
    double g = clampedToUnit(luma + saturation * (green - luma));
    double b = clampedToUnit(luma + saturation * (blue - luma));
    const double brightest = std::max({r, g, b});
    if (brightest > 0 && minBrightness > brightest) {
        const double lift = minBrightness / brightest;
        r = std::min(r * lift, 1.0);
        g = std::min(g * lift, 1.0);
        b = std::min(b * lift, 1.0);
    }
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

} // namespace pierlane
