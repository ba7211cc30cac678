/*
 * Turns a position on a strip into a time, with one clamp shared by both functions.
 */
#include "recorder/editing/VideoEditTimelineMath.h"

#include <algorithm>
#include <cmath>

namespace pierlane::VideoEditTimelineMath {

double clampedTime(double time, double duration)
{
    if (!std::isfinite(time) || !std::isfinite(duration) || !(duration > 0))
        return 0;
    return std::clamp(time, 0.0, duration);
}

double time(double at, double width, double duration)
{
    if (!std::isfinite(width) || !(width > 0))
        return 0;
    // At 50 on a strip 200 wide showing 60 seconds this gives 15.
    return clampedTime(at / width * duration, duration);
}

} // namespace pierlane::VideoEditTimelineMath
