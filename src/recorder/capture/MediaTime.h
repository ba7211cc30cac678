#pragma once

// A point in a media file as a rational number of seconds: `value` units of
// 1/`timescale` second. Trims and frame requests count in 600ths of a second,
// the times the render builds in 60000ths; a value fixed in such units keeps
// its exact place where a double would drift.

#include <QtGlobal>

namespace pierlane {

struct MediaTime {
    static constexpr qint32 trimTimescale = 600;
    static constexpr qint32 renderTimescale = 60000;

    qint64 value = 0;
    qint32 timescale = 1;

    // The nearest time to `seconds` in units of 1/`timescale` (halves away
    // from zero); a time beyond the 64-bit range is held at its end, and a
    // non-finite one is zero.
    static MediaTime fromSeconds(double seconds, qint32 timescale);
    double seconds() const { return timescale > 0 ? double(value) / timescale : 0.0; }

    friend bool operator==(const MediaTime&, const MediaTime&) = default;
};

// A stretch of media time from `start` up to `end`.
struct MediaTimeRange {
    MediaTime start;
    MediaTime end;

    friend bool operator==(const MediaTimeRange&, const MediaTimeRange&) = default;
};

} // namespace pierlane
