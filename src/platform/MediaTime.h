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
    // `seconds` to the nearest unit of 1/`preferredTimescale` second (halves
    // away from zero): how the render and the trims make their times. NaN
    // gives an invalid time, a value beyond the range of host times (about
    // ±9.2e9 s) the infinity of its sign, a time scale of 0 or less an
    // invalid time.
    static MediaTime fromSeconds(double seconds, qint32 preferredTimescale)
    {
        if (std::isnan(seconds) || preferredTimescale <= 0)
            return invalid();
        if (seconds >= 9.2e9)
            return positiveInfinity();
        if (seconds <= -9.2e9)
            return negativeInfinity();
        return {qint64(std::llround(seconds * preferredTimescale)), preferredTimescale};
    }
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
    // This time × `numerator` / `denominator`, to the nearest unit of the
    // finest of the three time scales: where a stretch of media lands when
    // its range is scaled to a new length. Invalid when a side is not
    // numeric or the denominator is zero.
    constexpr MediaTime scaled(MediaTime numerator, MediaTime denominator) const
    {
        if (!isNumeric() || !numerator.isNumeric() || !denominator.isNumeric() || denominator.value == 0)
            return invalid();
        qint32 scale = timescale > numerator.timescale ? timescale : numerator.timescale;
        scale = scale > denominator.timescale ? scale : denominator.timescale;
        // value/ts × n/nts ÷ (d/dts), in units of 1/scale: exact in 128 bits
        // for render and trim times; host times in nanoseconds can overflow
        // that, and are then computed in long double (64 bits of mantissa,
        // well within a nanosecond over centuries).
        __int128 top = 0;
        __int128 bottom = 0;
        const bool overflow = __builtin_mul_overflow(__int128(value), __int128(numerator.value), &top)
            || __builtin_mul_overflow(top, __int128(denominator.timescale), &top)
            || __builtin_mul_overflow(top, __int128(scale), &top)
            || __builtin_mul_overflow(__int128(timescale), __int128(numerator.timescale), &bottom)
            || __builtin_mul_overflow(bottom, __int128(denominator.value), &bottom);
        if (overflow) {
            const long double result = (long double)value / timescale * numerator.value / numerator.timescale
                / denominator.value * denominator.timescale * scale;
            if (!(result < 9.2e18L && result > -9.2e18L))
                return invalid();
            return {qint64(result >= 0 ? result + 0.5L : result - 0.5L), scale};
        }
        if (bottom < 0) {
            top = -top;
            bottom = -bottom;
        }
        const __int128 half = bottom / 2;
        return {qint64(top >= 0 ? (top + half) / bottom : (top - half) / bottom), scale};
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

// A stretch of media time from `start` up to `end` (the end itself not
// included). Where the media layer says "the range from a lasting d", that
// is fromStartDuration(a, d).
struct MediaTimeRange {
    MediaTime start;
    MediaTime end;

    static constexpr MediaTimeRange fromStartDuration(MediaTime start, MediaTime duration)
    {
        return {start, start + duration};
    }
    // Both ends from seconds, in units of 1/`preferredTimescale` second.
    static MediaTimeRange fromSeconds(double start, double duration, qint32 preferredTimescale)
    {
        const MediaTime from = MediaTime::fromSeconds(start, preferredTimescale);
        return {from, from + MediaTime::fromSeconds(duration, preferredTimescale)};
    }

    constexpr MediaTime duration() const { return end - start; }
    // Both ends numbers and the end not before the start.
    constexpr bool isValid() const { return start.isNumeric() && end.isNumeric() && !(end < start); }
    // Valid and lasting no time (or not valid at all).
    constexpr bool isEmpty() const { return !isValid() || start == end; }
    // start <= time < end.
    constexpr bool containsTime(MediaTime time) const { return isValid() && start <= time && time < end; }
    // The part both ranges cover; an empty range (at the later start) when
    // they do not meet.
    constexpr MediaTimeRange intersection(const MediaTimeRange& other) const
    {
        if (!isValid() || !other.isValid())
            return {MediaTime::invalid(), MediaTime::invalid()};
        const MediaTime from = start < other.start ? other.start : start;
        const MediaTime to = end < other.end ? end : other.end;
        return to < from ? MediaTimeRange{from, from} : MediaTimeRange{from, to};
    }

    friend bool operator==(const MediaTimeRange&, const MediaTimeRange&) = default;
};

// The host clock that captured samples are stamped with: the foundation's
// boot clock (time since boot, counting time asleep), in nanoseconds. Any
// thread.
MediaTime hostClockNow();

} // namespace pierlane
