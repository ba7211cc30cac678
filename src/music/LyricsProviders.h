#pragma once

// The network half of a lyrics lookup: LRCLIB (search and get at once), then
// Textyl, then the plain-lyrics service, every answer checked against the key.

#include "music/LyricsRecords.h"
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

// The whole lookup. `done` is called once with the result, unless `job` is
// cancelled first. The answers are decoded and matched against the key
// through `matching` (none: right here, before the next request).
void fetch(const LyricsQuery& query, const LyricsTransport& transport, std::shared_ptr<const LyricsJob> job,
           std::function<void(std::optional<LyricsLookupResult>)> done, const Settings& settings = defaultSettings(),
           const LyricsMatching& matching = {});

} // namespace LyricsProviders

} // namespace pierlane
