#pragma once

// The network half of a lyrics lookup: LRCLIB (search and get at once), then
// Textyl, then the plain-lyrics service, every answer checked against the key.

#include "music/LyricsService.h"
#include "music/LyricsValues.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

namespace LyricsProviders {

// Where the three services answer.
struct Settings {
    QUrl lrclibBase;
    QUrl textylApiBase;
    QUrl textylHome;
    QUrl plainApiBase;
    QUrl plainHome;
    QString plainName; // shown to the user as the source
};
const Settings& defaultSettings();

inline constexpr qsizetype maximumBodyBytes = 2'000'000;
inline constexpr int requestTimeoutMs = 8000;
inline const char* const userAgent = "PierLane (macOS dock; contact: pierlane)";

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

// The whole lookup. `done` is called once with the result, unless `job` is
// cancelled first.
void fetch(const LyricsQuery& query, const LyricsTransport& transport, std::shared_ptr<const LyricsJob> job,
           std::function<void(std::optional<LyricsLookupResult>)> done, const Settings& settings = defaultSettings());

} // namespace LyricsProviders

} // namespace pierlane
