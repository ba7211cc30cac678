#pragma once

// The promises every lyrics result keeps, whatever input it came from:
// synced lines are there, numbered in order, sorted, never before the start
// and never past the track's end; plain lyrics have lines, none blank or
// with space at either end.

#include "FuzzSupport.h"

#include "music/LyricsValues.h"

#include <cmath>
#include <optional>

namespace pierlane::fuzz {

inline void checkLyricsState(const LyricsState& state, std::optional<double> duration)
{
    if (state.kind() == LyricsState::Case::synced) {
        const QList<LyricsLine>& lines = state.lines();
        PIERLANE_FUZZ_CHECK(!lines.isEmpty());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            PIERLANE_FUZZ_CHECK(lines[i].id == i);
            PIERLANE_FUZZ_CHECK(std::isfinite(lines[i].time) && lines[i].time >= 0);
            PIERLANE_FUZZ_CHECK(!duration || lines[i].time <= *duration);
            if (i > 0)
                PIERLANE_FUZZ_CHECK(lines[i - 1].time <= lines[i].time);
        }
    } else if (state.kind() == LyricsState::Case::plain) {
        PIERLANE_FUZZ_CHECK(!state.texts().isEmpty());
        for (const QString& text : state.texts())
            PIERLANE_FUZZ_CHECK(!text.isEmpty() && text == text.trimmed());
    }
}

} // namespace pierlane::fuzz
