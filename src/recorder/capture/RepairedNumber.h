#pragma once

// How the motion values read a stored number that has a sensible range:
// absent or not finite gives the fallback, anything else is clamped into the
// range, so an old or hand-edited file still opens with usable values.

#include <algorithm>
#include <cmath>
#include <optional>

namespace pierlane {

inline double repairedNumber(std::optional<double> stored, double fallback, double low, double high)
{
    if (!stored || !std::isfinite(*stored))
        return fallback;
    return std::clamp(*stored, low, high);
}

} // namespace pierlane
