#pragma once

// The plain values of the lyrics side: the lookup key, one timed line, the
// state the views render and what a lookup answers with. No I/O here.

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pierlane {

struct PlayingItem;

// The lookup key of a track's lyrics.
struct LyricsQuery {
    QString title;  // trimmed, never empty
    QString artist; // trimmed, never empty
    QString album;  // trimmed; empty when the item has none
    std::optional<double> duration; // whole seconds, absent when unknown

    // The key of an item: none without an item or without a title or an artist.
    static std::optional<LyricsQuery> from(const std::optional<PlayingItem>& item);

    QJsonObject toJson() const;
    static std::optional<LyricsQuery> fromJson(const QJsonValue& value);

    friend bool operator==(const LyricsQuery& a, const LyricsQuery& b);
};

size_t qHash(const LyricsQuery& query, size_t seed = 0) noexcept;

// One timed line of synced lyrics.
struct LyricsLine {
    qint64 id = 0;
    double time = 0; // seconds on the track's clock, never below 0
    QString text;

    friend bool operator==(const LyricsLine&, const LyricsLine&) = default;
};

// What the lyric views show. `lines` carries the payload of `synced`,
// `texts` that of `plain`; both are empty for every other case.
class LyricsState {
public:
    enum class Case { synced, plain, idle, loading, unavailable, failed, instrumental };

    LyricsState() = default;
    static LyricsState synced(QList<LyricsLine> lines)
    {
        LyricsState state(Case::synced);
        state.m_lines = std::move(lines);
        return state;
    }
    static LyricsState plain(QStringList texts)
    {
        LyricsState state(Case::plain);
        state.m_texts = std::move(texts);
        return state;
    }
    static LyricsState idle() { return LyricsState(Case::idle); }
    static LyricsState loading() { return LyricsState(Case::loading); }
    static LyricsState unavailable() { return LyricsState(Case::unavailable); }
    static LyricsState failed() { return LyricsState(Case::failed); }
    static LyricsState instrumental() { return LyricsState(Case::instrumental); }

    Case kind() const { return m_case; }
    const QList<LyricsLine>& lines() const { return m_lines; }
    const QStringList& texts() const { return m_texts; }

    friend bool operator==(const LyricsState&, const LyricsState&) = default;

private:
    explicit LyricsState(Case kind) : m_case(kind) {}

    Case m_case = Case::idle;
    QList<LyricsLine> m_lines;
    QStringList m_texts;
};

// The answer of a lookup, the local store or the cache.
struct LyricsLookupResult {
    LyricsState state;
    std::optional<QString> source; // shown to the user
    std::optional<QUrl> url;       // absent for imported lyrics and the service's own results

    friend bool operator==(const LyricsLookupResult&, const LyricsLookupResult&) = default;
};

} // namespace pierlane

Q_DECLARE_METATYPE(pierlane::LyricsState)
