#pragma once

// What the lyrics services answer, read and judged without any network: the
// LRCLIB records, Textyl's cues and the plain-lyrics answer, and the rules
// that turn them into lyrics for a track.

#include "music/LyricsValues.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pierlane::LyricsProviders {

// One LRCLIB record; every field optional.
struct Hit {
    std::optional<QString> trackName;
    std::optional<QString> artistName;
    std::optional<QString> albumName;
    std::optional<double> duration;
    std::optional<bool> instrumental;
    std::optional<QString> syncedLyrics;
    std::optional<QString> plainLyrics;
};

// A JSON array of records / one record; none when a value has the wrong type.
std::optional<QList<Hit>> decodeHits(const QByteArray& body);
std::optional<Hit> decodeHit(const QByteArray& body);

// LRC or plain text as a state: synced when the LRC has words and no line
// after the duration, else plain when the text has lines, else none.
std::optional<LyricsState> content(const std::optional<QString>& lrc, const std::optional<QString>& plain,
                                   std::optional<double> duration);
// Whether a record is the key's track (title, artist, album, length, language).
bool matches(const Hit& hit, const LyricsQuery& query);
// Whether a record may be reported as instrumental for the key.
bool confirmsInstrumental(const Hit& hit, const LyricsQuery& query);
// The answer an accepted record gives: synced, plain, instrumental or none.
std::optional<LyricsState> evaluate(const Hit& hit, const LyricsQuery& query);
// The candidates' walking order: nearest length, then timed lyrics, then position.
QList<qsizetype> candidateOrder(const QList<Hit>& candidates, const LyricsQuery& query);
// Text encoded as one URL path segment ("/" becomes %2F; "." and ".." are
// encoded whole so that they cannot climb the path).
QString pathSegment(const QString& text);
// The get endpoint's duration text: 215 gives "215.0".
QString durationText(double seconds);

// Textyl's cues as lines sorted by time and numbered again; none when the
// answer is undecodable, a cue has no usable time or lies past the track's
// end, no line has words, or the words are in a script the key refuses.
std::optional<QList<LyricsLine>> textylLines(const QByteArray& body, const LyricsQuery& query);
// The plain-lyrics answer's "lyrics"; none when the answer is undecodable.
std::optional<std::optional<QString>> plainResponse(const QByteArray& body);

} // namespace pierlane::LyricsProviders
