#include "recorder/capture/VideoEditTrim.h"

#include <cmath>

namespace pierlane {

MediaTime VideoEditTrim::trimTime(double seconds)
{
    // Media times hold nanoseconds in 64 bits: about ±9.2e9 seconds.
    constexpr double limit = 9.2e9;
    if (std::isnan(seconds))
        return MediaTime::invalid();
    if (seconds >= limit)
        return MediaTime::positiveInfinity();
    if (seconds <= -limit)
        return MediaTime::negativeInfinity();
    return MediaTime::fromRational(qint64(std::round(seconds * timescale)), timescale);
}

std::variant<MediaTimeRange, RecordingError> VideoEditTrim::validated(double duration) const
{
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(duration))
        return RecordingError::invalidTrim();
    if (start < 0 || end > duration || end - start < minimumLength)
        return RecordingError::invalidTrim();
    return MediaTimeRange{trimTime(start), trimTime(end)};
}

} // namespace pierlane
