#pragma once

// The part of a recording an export keeps, in seconds of the source video.

#include "recorder/capture/MediaTime.h"
#include "recorder/capture/RecordingError.h"

#include <variant>

namespace pierlane {

struct VideoEditTrim {
    static constexpr double minimumLength = 0.1;

    double start = 0;
    double end = 0;

    // The trim as a time range in 600ths of a second, or
    // RecordingError::invalidTrim unless start, end and `duration` are
    // finite, 0 <= start, end <= duration and end - start >= 0.1 (in double
    // precision, before any rounding to the time scale). Which bound failed
    // is not said.
    std::variant<MediaTimeRange, RecordingError> validated(double duration) const;

    friend bool operator==(const VideoEditTrim&, const VideoEditTrim&) = default;
};

} // namespace pierlane
