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
    // The same rule against the length of the media the trim is applied to,
    // with the end compared in that length's own ticks (the end taken at
    // the nearest one; never coarser than the trim's 600ths): the two sides
    // in one exact time base. A timeline
    // built in coarser ticks than its take's file ends a fraction of a tick
    // before the take's length in seconds, and a trim of the whole take
    // must still fit it. A duration that is not a number fails.
    std::variant<MediaTimeRange, RecordingError> validated(MediaTime duration) const;

    // `seconds` at the nearest 600th of a second; beyond the range of media
    // times, the infinity of its sign.
    static MediaTime trimTime(double seconds);

    friend bool operator==(const VideoEditTrim&, const VideoEditTrim&) = default;

private:
    // The rest of the rule, once the end is known to lie within the media.
    std::variant<MediaTimeRange, RecordingError> rangeWithin() const;
};

} // namespace pierlane
