/*
 * Turns the last now-playing report into a running clock and finds the lyric line for a position.
 * The constructor takes over the usable numbers of the item, elapsed carries them forward to a
 * given moment, and activeIndex searches the timed lines with the result.
 */
#include "music/LyricsTiming.h"

#include "music/PlayingItem.h"

#include <QRegularExpression>

#include <cmath>

namespace pierlane {

std::optional<QDateTime> LyricsTiming::readTimestamp(const QString& text)
{
    // Internet date and time: a full date, a full time and a zone are all
    // required (Qt alone would also take a date or a zone-less time).
    static const QRegularExpression withFraction(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d+(?:Z|[+-]\d{2}:\d{2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression withoutFraction(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:Z|[+-]\d{2}:\d{2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!withFraction.match(text).hasMatch() && !withoutFraction.match(text).hasMatch())
        return std::nullopt;
    // The patterns ignore case, so a lower-case "t" or "z" gets this far and is raised for Qt's
    // parser.
    const QDateTime date = QDateTime::fromString(text.toUpper(), Qt::ISODateWithMs);
    // The patterns check only the shape: month 13 matches them and is turned away here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

LyricsTiming::LyricsTiming(const std::optional<PlayingItem>& item)
{
    if (!item)
        return;
    if (item->elapsedTime && std::isfinite(*item->elapsedTime))
        base = std::max(0.0, *item->elapsedTime);
    if (item->duration && std::isfinite(*item->duration) && *item->duration > 0)
        duration = item->duration;
    if (item->isPlaying()) {
        if (item->playbackRate && std::isfinite(*item->playbackRate))
            rate = std::max(0.0, *item->playbackRate);
        else
            rate = 1.0;
    }
    if (item->timestamp)
        start = readTimestamp(*item->timestamp);
}

double LyricsTiming::elapsed(const QDateTime& date) const
{
    double position = 0;
    if (start) {
        double since = date.isValid() ? start->msecsTo(date) / 1000.0 : 0.0;
        if (!(since >= 0)) // negative or not a number
            since = 0;
        // With base 30 and rate 1, a date 5 seconds after start gives 35; at rate 0 it stays at
        // 30.
        position = since * rate;
    }
    position += base;
    if (std::isfinite(position)) {
        if (duration && !(*duration > position))
            return *duration;
        return position;
    }
    // Reached when the sum overflowed: the end of the track stands in, or base when no length is
    // known.
    return duration.value_or(base);
}

qsizetype LyricsTiming::activeIndex(const QList<LyricsLine>& lines, double elapsed)
{
    if (!std::isfinite(elapsed) || lines.isEmpty())
        return -1;
    qsizetype lo = 0;
    qsizetype hi = lines.size();
    // Needs lines sorted by rising time. For times 0, 5, 9 and elapsed 6, lo ends at 2 and the
    // answer is 1.
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (elapsed >= lines[mid].time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

} // namespace pierlane
