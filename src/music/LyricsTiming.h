#pragma once

// The lyrics clock: the playback position at any moment from the last
// now-playing report, and the line being sung at a position.

#include "music/LyricsValues.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace pierlane {

struct PlayingItem;

struct LyricsTiming {
    double base = 0;                 // position reported with the item, never negative
    std::optional<QDateTime> start;  // when `base` was true
    double rate = 0;                 // track seconds per wall-clock second; 0 when not playing
    std::optional<double> duration;  // present only when positive and finite

    LyricsTiming() = default;
    explicit LyricsTiming(const std::optional<PlayingItem>& item);

    // The position in seconds at `date`, never past the end of the track.
    double elapsed(const QDateTime& date) const;

    // The index of the last line that starts at or before `elapsed`; -1 when
    // none does, the list is empty or the position is not finite.
    static qsizetype activeIndex(const QList<LyricsLine>& lines, double elapsed);

    // An ISO 8601 internet date and time, with or without fractional
    // seconds; none when the text is neither.
    static std::optional<QDateTime> readTimestamp(const QString& text);
};

} // namespace pierlane
