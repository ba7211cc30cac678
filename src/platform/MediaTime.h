#pragma once

// A point in media time as a rational number of seconds: `value` units of
// 1/`timescale` second, or no number at all (a sample that carried none) or
// an infinity, which the writers refuse. Trims and frame requests count in
// 600ths of a second, the times the render builds in 60000ths; captured
// samples carry host clock times (seconds since boot) in nanoseconds. A value
// fixed in such units keeps its exact place where a double would drift.
//
// Comparisons are of the instants, across time scales (20/600 equals 1/30);
// non-numeric times equal only their own kind, and the ordering operators are
// false whenever a side is not numeric.

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace pierlane {

struct MediaTime {
    static constexpr qint32 trimTimescale = 600;
    static constexpr qint32 renderTimescale = 60000;
    static constexpr qint32 hostTimescale = 1000000000;

    enum class Kind { numeric, invalid, positiveInfinity, negativeInfinity };

    qint64 value = 0;
    qint32 timescale = 1;
    Kind kind = Kind::numeric;

    // A host clock time, to the nearest nanosecond: NaN gives an invalid
    // time, an infinity (or a value beyond the range) the infinity of its
    // sign.
    static MediaTime fromSeconds(double seconds)
    {
        if (std::isnan(seconds))
            return invalid();
        if (seconds >= 9.2e9)
            return positiveInfinity();
        if (seconds <= -9.2e9)
            return negativeInfinity();
        return fromNanoseconds(qint64(std::llround(seconds * 1e9)));
    }
    static constexpr MediaTime fromNanoseconds(qint64 nanoseconds) { return {nanoseconds, hostTimescale}; }
    // Exactly value/timescale seconds; a timescale of 0 or less is invalid.
    static constexpr MediaTime fromRational(qint64 value, qint32 timescale)
    {
        return timescale > 0 ? MediaTime{value, timescale} : invalid();
    }
    static constexpr MediaTime invalid() { return {0, 1, Kind::invalid}; }
    static constexpr MediaTime positiveInfinity() { return {0, 1, Kind::positiveInfinity}; }
    static constexpr MediaTime negativeInfinity() { return {0, 1, Kind::negativeInfinity}; }

    // A finite number (not invalid, not an infinity).
    constexpr bool isNumeric() const { return kind == Kind::numeric && timescale > 0; }
    constexpr bool isValid() const { return kind != Kind::invalid; }

    // 0 for a zero or negative time scale; NaN when invalid, ±infinity for
    // the infinities.
    double seconds() const
    {
        switch (kind) {
        case Kind::numeric:
            return timescale > 0 ? double(value) / timescale : 0.0;
        case Kind::positiveInfinity:
            return std::numeric_limits<double>::infinity();
        case Kind::negativeInfinity:
            return -std::numeric_limits<double>::infinity();
        case Kind::invalid:
            break;
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The same instant in units of 1/`scale` (nearest, halves away from
    // zero); only meaningful when numeric.
    constexpr qint64 valueIn(qint32 scale) const
    {
        if (timescale == scale || timescale <= 0)
            return value;
        const __int128 scaled = __int128(value) * scale;
        const __int128 half = timescale / 2;
        return qint64(scaled >= 0 ? (scaled + half) / timescale : (scaled - half) / timescale);
    }
    constexpr qint64 nanoseconds() const { return valueIn(hostTimescale); }
    constexpr MediaTime convertedTo(qint32 scale) const
    {
        return isNumeric() && scale > 0 ? MediaTime{valueIn(scale), scale} : *this;
    }

    // Sums and differences of numeric times are numeric, in the finer of the
    // two time scales; anything else involving a non-numeric time is invalid.
    friend constexpr MediaTime operator+(MediaTime a, MediaTime b)
    {
        if (!a.isNumeric() || !b.isNumeric())
            return invalid();
        const qint32 scale = a.timescale > b.timescale ? a.timescale : b.timescale;
        return {a.valueIn(scale) + b.valueIn(scale), scale};
    }
    friend constexpr MediaTime operator-(MediaTime a, MediaTime b)
    {
        if (!a.isNumeric() || !b.isNumeric())
            return invalid();
        const qint32 scale = a.timescale > b.timescale ? a.timescale : b.timescale;
        return {a.valueIn(scale) - b.valueIn(scale), scale};
    }

    friend constexpr bool operator==(const MediaTime& a, const MediaTime& b)
    {
        if (a.isNumeric() && b.isNumeric())
            return __int128(a.value) * b.timescale == __int128(b.value) * a.timescale;
        return a.kind == b.kind && a.isNumeric() == b.isNumeric()
            && (a.kind != Kind::numeric || (a.value == b.value && a.timescale == b.timescale));
    }

    friend constexpr bool operator<(const MediaTime& a, const MediaTime& b)
    {
        return a.isNumeric() && b.isNumeric()
            && __int128(a.value) * b.timescale < __int128(b.value) * a.timescale;
    }
    friend constexpr bool operator>(const MediaTime& a, const MediaTime& b) { return b < a; }
    friend constexpr bool operator<=(const MediaTime& a, const MediaTime& b)
    {
        return a.isNumeric() && b.isNumeric() && !(b < a);
    }
    friend constexpr bool operator>=(const MediaTime& a, const MediaTime& b) { return b <= a; }
};

// The host clock that captured samples are stamped with: the foundation's
// boot clock (time since boot, counting time asleep), in nanoseconds. Any
// thread.
MediaTime hostClockNow();

} // namespace pierlane
