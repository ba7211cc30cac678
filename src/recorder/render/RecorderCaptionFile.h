#pragma once

// SubRip (SRT) subtitle files of an edit's captions: the editor imports a
// file the user chose (read() then trimmed() from 0) and exports its captions
// over its trim range (write()), with times counted from the trim start.
//
// Every operation either returns a complete result or throws one error:
// RecorderCaptionException with the feature's sentence, or, for the file
// system's own failures (opening, reading, writing), std::runtime_error with
// the system's words (std::system_error where an errno is known). No partial
// list or file is ever produced. Stateless; any thread.

#include "recorder/render/RecorderCaption.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace pierlane::RecorderCaptionFile {

// The most UTF-8 bytes of SRT text read or written ("2 MB").
inline constexpr qsizetype mostBytes = 2097152;

// The captions of SRT text in file order, each with a fresh id. Line feeds
// or CR LF pairs, one leading byte-order mark; blocks numbered from 1,
// separated by exactly one empty line, times in HH:MM:SS,mmm. Empty or
// line-break-only text gives no captions. Refuses with fileTooLarge,
// invalidSRT, tooManyCaptions or the caption list rule's error.
std::vector<RecorderCaption> parse(const QString& text);

// The captions of the SRT file at `location`, which must be a local file
// (else invalidSRT) of at most 2 MB (else fileTooLarge) in UTF-8 (else
// invalidSRT); then as parse().
std::vector<RecorderCaption> read(const QUrl& location);

// The captions overlapping [start, end) (no end: 24 hours), clipped to it,
// shifted so that `start` becomes 0 and sorted stably by start. The list
// must pass the list rule, and the range be finite with 0 <= start < end <=
// 86,400 (else invalidTiming). Ids and texts are kept.
std::vector<RecorderCaption> trimmed(const std::vector<RecorderCaption>& captions, double start,
                                     std::optional<double> end = std::nullopt);

// The SRT text of the captions trimmed to the range: blocks numbered from 1
// in order of start, times in whole milliseconds (halves away from zero),
// each block ending with an empty line, line feeds only, no byte-order mark;
// empty when nothing falls in the range. A caption whose two times round to
// the same millisecond is invalidTiming; more than 2 MB is fileTooLarge.
QString string(const std::vector<RecorderCaption>& captions, double trimStart,
               std::optional<double> trimEnd = std::nullopt);

// Writes string()'s text to the local file `location` (else invalidSRT),
// atomically: a failed write leaves an earlier file as it was.
void write(const std::vector<RecorderCaption>& captions, const QUrl& location, double trimStart,
           std::optional<double> trimEnd = std::nullopt);

} // namespace pierlane::RecorderCaptionFile
