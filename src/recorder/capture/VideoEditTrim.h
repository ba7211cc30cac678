#pragma once

// The part of a recording an export keeps, in seconds of the source video.

#include "platform/MediaTime.h"
#include "recorder/capture/RecordingError.h"

#include <variant>

namespace pierlane {

struct VideoEditTrim {
    static constexpr double minimumLength = 0.1;
    // Trims count in 600ths of a second.
    static constexpr qint32 timescale = 600;

    double start = 0;
    double end = 0;

    // The trim as a time range, each end at the nearest 600th of a second
    // (halves away from zero), or RecordingError::invalidTrim unless start,
    // end and `duration` are finite, 0 <= start, end <= duration and
    // end - start >= 0.1 (in double precision, before any rounding). Which
    // bound failed is not said.
    std::variant<MediaTimeRange, RecordingError> validated(double duration) const;

    // `seconds` at the nearest 600th of a second; beyond the range of media
    // times, the infinity of its sign.
    static MediaTime trimTime(double seconds);

    friend bool operator==(const VideoEditTrim&, const VideoEditTrim&) = default;
};

} // namespace pierlane
