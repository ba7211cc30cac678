#pragma once

// A time on a media timeline: the presentation time or duration of a sample.
// Captured samples carry host clock times (seconds since boot, in
// nanoseconds), and a file's timeline keeps the distances between them. A
// time can also be no number at all (a sample that carried none) or an
// infinity, which the writers refuse; arithmetic on those stays non-numeric.

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace pierlane {

class MediaTime {
public:
    enum class Kind { invalid, numeric, positiveInfinity, negativeInfinity };

    // An invalid time (no number).
    constexpr MediaTime() = default;

    static constexpr MediaTime fromNanoseconds(qint64 nanoseconds) { return MediaTime(Kind::numeric, nanoseconds); }
    // Rounded to the nearest nanosecond; NaN gives an invalid time, an
    // infinity (or a value beyond the range) the infinity of its sign.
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
    // value / timescale seconds, like a rational media time; timescale 0 is invalid.
    static constexpr MediaTime fromRational(qint64 value, qint32 timescale)
    {
        if (timescale <= 0)
            return invalid();
        // Split so that large values do not overflow while scaling.
        const qint64 whole = value / timescale;
        const qint64 rest = value % timescale;
        return fromNanoseconds(whole * 1000000000 + rest * 1000000000 / timescale);
    }
    static constexpr MediaTime invalid() { return MediaTime(); }
    static constexpr MediaTime positiveInfinity() { return MediaTime(Kind::positiveInfinity, 0); }
    static constexpr MediaTime negativeInfinity() { return MediaTime(Kind::negativeInfinity, 0); }

    constexpr Kind kind() const { return m_kind; }
    // A finite number (not invalid, not an infinity).
    constexpr bool isNumeric() const { return m_kind == Kind::numeric; }
    constexpr bool isValid() const { return m_kind != Kind::invalid; }
    // Only meaningful when numeric.
    constexpr qint64 nanoseconds() const { return m_nanoseconds; }
    // NaN when invalid, ±infinity for the infinities.
    double seconds() const
    {
        switch (m_kind) {
        case Kind::numeric:
            return double(m_nanoseconds) / 1e9;
        case Kind::positiveInfinity:
            return std::numeric_limits<double>::infinity();
        case Kind::negativeInfinity:
            return -std::numeric_limits<double>::infinity();
        case Kind::invalid:
            break;
        }
        return std::numeric_limits<double>::quiet_NaN();
    }

    // Sums and differences of numeric times are numeric; anything else
    // involving a non-numeric time is invalid.
    friend constexpr MediaTime operator+(MediaTime a, MediaTime b)
    {
        return a.isNumeric() && b.isNumeric() ? fromNanoseconds(a.m_nanoseconds + b.m_nanoseconds) : invalid();
    }
    friend constexpr MediaTime operator-(MediaTime a, MediaTime b)
    {
        return a.isNumeric() && b.isNumeric() ? fromNanoseconds(a.m_nanoseconds - b.m_nanoseconds) : invalid();
    }

    // Equal kinds and, for numeric times, equal values.
    friend constexpr bool operator==(const MediaTime& a, const MediaTime& b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::numeric || a.m_nanoseconds == b.m_nanoseconds);
    }

private:
    constexpr MediaTime(Kind kind, qint64 nanoseconds) : m_kind(kind), m_nanoseconds(nanoseconds) {}

    Kind m_kind = Kind::invalid;
    qint64 m_nanoseconds = 0;
};

} // namespace pierlane
