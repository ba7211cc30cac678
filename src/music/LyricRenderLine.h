#pragma once

// A timed lyric line prepared for drawing: when the next line takes over, and
// how far the line has been sung at a moment of playback.

#include "music/LyricsValues.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pierlane {

struct LyricRenderLine {
    qint64 id = 0;                  // the id of the line it comes from
    double time = 0;                // start of the line, seconds
    QString text;                   // may be empty
    std::optional<double> nextTime; // start of the first following line that starts later

    friend bool operator==(const LyricRenderLine&, const LyricRenderLine&) = default;

    // The lines in the same order; lines that share a start time all end when
    // the first later line starts; the last one has no next time.
    static QList<LyricRenderLine> prepare(const QList<LyricsLine>& lines)
    {
        QList<LyricRenderLine> prepared;
        prepared.reserve(lines.size());
        for (const LyricsLine& line : lines)
            prepared.append(LyricRenderLine{line.id, line.time, line.text, std::nullopt});
        for (qsizetype i = prepared.size() - 2; i >= 0; --i) {
            const LyricRenderLine& next = prepared[i + 1];
            prepared[i].nextTime = next.time > prepared[i].time ? std::optional<double>(next.time) : next.nextTime;
        }
        return prepared;
    }

    // How much of the line is sung at `elapsed`, from 0 to 1. The last line
    // fills until the end of the track when its length is known.
    double fill(double elapsed, std::optional<double> duration) const
    {
        if (!std::isfinite(elapsed) || elapsed < time)
            return 0;
        const std::optional<double> end = nextTime ? nextTime : duration;
        if (!end)
            return 1;
        if (std::isfinite(*end) && *end > time)
            return std::clamp((elapsed - time) / (*end - time), 0.0, 1.0);
        return 1;
    }
};

} // namespace pierlane
