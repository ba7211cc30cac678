#include "recorder/capture/VideoEditTrim.h"

#include <cmath>

namespace pierlane {

MediaTime VideoEditTrim::trimTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, timescale);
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
