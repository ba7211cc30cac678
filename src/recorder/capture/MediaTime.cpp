#include "recorder/capture/MediaTime.h"

#include <cmath>
#include <limits>

namespace pierlane {

MediaTime MediaTime::fromSeconds(double seconds, qint32 timescale)
{
    if (timescale <= 0 || !std::isfinite(seconds))
        return {0, timescale > 0 ? timescale : 1};
    const double units = std::round(seconds * double(timescale));
    // 2^63 is the first double past the range; the cast of anything at or
    // beyond it is undefined.
    constexpr double limit = 9223372036854775808.0;
    if (units >= limit)
        return {std::numeric_limits<qint64>::max(), timescale};
    if (units < -limit)
        return {std::numeric_limits<qint64>::min(), timescale};
    return {static_cast<qint64>(units), timescale};
}

} // namespace pierlane
