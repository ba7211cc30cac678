#pragma once

// Reads LRC text (lines with time tags such as [01:23.45]) into timed lines.

#include "music/LyricsValues.h"

#include <QList>
#include <QString>

namespace pierlane {

// The timed lines of LRC text, sorted by time (equal times keep file order,
// then tag order) and numbered 0…n-1 in that order; empty when nothing is timed.
// An [offset:±ms] tag alone on its line shifts every line (the last such tag
// counts); a time that would fall below 0 becomes 0.
QList<LyricsLine> parseLRC(const QString& text);

} // namespace pierlane
