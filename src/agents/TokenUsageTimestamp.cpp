/*
 * Parses a time stamp from left to right and gives up at the first character that does not fit.
 * The fixed-width date and time come first, then an optional fraction, then the zone, and nothing
 * may follow. The calendar arithmetic is done here on plain integers, and a QDateTime is made only
 * from the finished count of milliseconds.
 */
#include "agents/TokenUsageTimestamp.h"

namespace pierlane::TokenUsageTimestamp {

namespace {

bool digits(std::string_view text, size_t at, size_t count, int& value)
{
    // Checked before any character is read, so callers may ask for digits beyond the end of the
    // text.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be within 1 to 12, as it indexes the table.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
qint64 daysFromCivil(int year, int month, int day)
{
    // The year is taken to begin in March, which puts the leap day at its very end; January and
    // February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: -1 gives era -1 and year 399 of that era.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // With March as month 0, the formula gives the days before each month: 0 for March, 31 for
    // April, 306 for January.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the year is 1969, so era 4 and day 135080 of it: 584388 + 135080 - 719468 =
    // 0.
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<QDateTime> parse(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SS
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test stands before the first direct index, so the separators can be read without
    // further checks.
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month)
        || text[7] != '-' || !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't')
        || !digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':'
        || !digits(text, 17, 2, second))
        return std::nullopt;
    // The month range is tested before daysInMonth uses it. A leap second written as 60 is
    // refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        return std::nullopt;
    size_t at = 19;
    int milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits after the third are passed over but not used: .1234567 gives 123.
            if (at - first < 3)
                milliseconds = milliseconds * 10 + (text[at] - '0');
            ++at;
        }
        const size_t count = at - first;
        if (count == 0)
            return std::nullopt;
        // Short fractions are padded, so .5 becomes 500.
        for (size_t i = count; i < 3; ++i)
            milliseconds *= 10;
    }
    if (at >= text.size())
        return std::nullopt;
    int offsetMinutes = 0;
    if (text[at] == 'Z' || text[at] == 'z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        int offsetHour = 0, offsetMinute = 0;
        if (!digits(text, at + 1, 2, offsetHour) || at + 3 >= text.size() || text[at + 3] != ':'
            || !digits(text, at + 4, 2, offsetMinute) || offsetHour > 23 || offsetMinute > 59)
            return std::nullopt;
        // A zone ahead of UTC is positive and is subtracted below: 14:34:56+02:00 becomes 12:34:56
        // UTC.
        offsetMinutes = (offsetHour * 60 + offsetMinute) * (text[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    const qint64 seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - qint64(offsetMinutes) * 60;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + milliseconds, Qt::UTC);
}

} // namespace pierlane::TokenUsageTimestamp
