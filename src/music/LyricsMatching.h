#pragma once

// The text rules that decide whether a lyrics record or text belongs to a
// track, and how LRCLIB is searched for it. Every operation is pure: the same
// input gives the same output on any thread.

#include "music/LyricsValues.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace pierlane {

// Comparison keys, title cleaning, the primary artist, transliteration and
// the soundtrack rule.
namespace LyricsMetadata {

// Lower-cased, cut at everything that is not a letter, a digit or a mark,
// pieces joined by single spaces: "Don't Stop (Live)" gives "don t stop live".
QString key(const QString& text);
// Any script to Latin letters (ICU Any-Latin), then without diacritics.
QString transliterated(const QString& text);
// Equal keys, or equal keys of the transliterated texts; never for empty keys.
bool equivalent(const QString& a, const QString& b);
// Without source notes "(From …)" and bracketed or trailing video/audio labels.
QString cleanTitle(const QString& title);
// The first artist before a comma or an ampersand, trimmed.
QString primaryArtist(const QString& artist);
// The value of the first "(From …)" or "[from …]" note, trimmed; none without one.
std::optional<QString> sourceNote(const QString& text);
// Whether a record's title or album names the film or show of the key's title.
bool soundtrackCompatible(const QString& title, const std::optional<QString>& album, const LyricsQuery& query);
// The (title, artist) pairs to search with, most exact first, at most 4.
QList<QPair<QString, QString>> variants(const QString& title, const QString& artist);
// Whether the text has a variant word (live, remix, remaster, …).
bool hasVariantWord(const QString& text);

} // namespace LyricsMetadata

// Language words, script detection and the acceptance rules.
namespace LyricsLanguage {

// Lower-case language names to codes.
const QHash<QString, QString>& names();
// The codes of the language names written as whole words in the text.
QSet<QString> explicitLanguages(const QString& text);
// The codes of the scripts with at least two letters in the text.
QSet<QString> scripts(const QString& text);
// The languages a key expects: those named in its title and album, else
// those of its title's script.
QSet<QString> expected(const LyricsQuery& query);
bool accepts(const QString& lyrics, const LyricsQuery& query, const std::optional<QString>& declared);
bool acceptsTimed(const std::optional<QString>& lrc, const LyricsQuery& query);
bool metadataCompatible(const QString& title, const std::optional<QString>& album, const LyricsQuery& query);
// Whether services whose answers carry no track data may be asked for the key.
bool allowsUnverifiedFallback(const LyricsQuery& query);

} // namespace LyricsLanguage

namespace LyricsDiscovery {

// One LRCLIB search: its query items in order.
using Search = QList<QPair<QString, QString>>;
// The LRCLIB searches for a key, most exact first, at most 6.
QList<Search> searches(const LyricsQuery& query);

} // namespace LyricsDiscovery

} // namespace pierlane
