/*
 * Checks a trim against a media length given in seconds or as a media time, then turns it into a
 * time range. Each overload of validated() tests the end against its own kind of length and leaves
 * the start and the minimum length to rangeWithin().
 */
#include "recorder/capture/VideoEditTrim.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

MediaTime VideoEditTrim::trimTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, timescale);
}

std::variant<MediaTimeRange, RecordingError> VideoEditTrim::validated(double duration) const
{
    // A NaN would pass the comparison as not greater, so finiteness is asked first.
    if (!std::isfinite(duration) || !std::isfinite(end) || end > duration)
        return RecordingError::invalidTrim();
    return rangeWithin();
}

std::variant<MediaTimeRange, RecordingError> VideoEditTrim::validated(MediaTime duration) const
{
    if (!duration.isNumeric() || !std::isfinite(end))
        return RecordingError::invalidTrim();
    // Never coarser than the trim's own ticks.
    if (MediaTime::fromSeconds(end, std::max(duration.timescale, timescale)) > duration)
        return RecordingError::invalidTrim();
    return rangeWithin();
}

std::variant<MediaTimeRange, RecordingError> VideoEditTrim::rangeWithin() const
{
    // The length is judged before rounding: 1.0 to 1.1 passes and becomes ticks 600 to 660.
    if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end - start < minimumLength)
        return RecordingError::invalidTrim();
    return MediaTimeRange{trimTime(start), trimTime(end)};
}

} // namespace pierlane
