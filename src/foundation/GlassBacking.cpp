/*
 * Bounds opacity values, with non-finite input giving zero.
 */
#include "foundation/GlassBacking.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double clampedOrZero(double value, double lower, double upper)
{
    // Tested first because std::clamp would pass NaN through.
    return std::isfinite(value) ? std::clamp(value, lower, upper) : 0.0;
}

double GlassBacking::clamped(double value)
{
    return clampedOrZero(value, 0.0, maximum);
}

} // namespace pierlane
