/*
 * Builds the lookup key of a track's lyrics, carries it to and from JSON, and compares and hashes
 * it. Equality and qHash both work on composed text, so a change to one has to be matched in the
 * other or equal keys miss each other in a hash.
 */
#include "music/LyricsValues.h"

#include "music/PlayingItem.h"

#include <QHash>
#include <QJsonValue>

#include <cmath>

namespace pierlane {

namespace {

QString lyricsKeyTrimmed(const std::optional<QString>& text)
{
    // QString::trimmed covers the Unicode white space and line-break characters.
    return text ? text->trimmed() : QString();
}

} // namespace

std::optional<LyricsQuery> LyricsQuery::from(const std::optional<PlayingItem>& item)
{
    if (!item)
        return std::nullopt;
    LyricsQuery query;
    query.title = lyricsKeyTrimmed(item->title);
    query.artist = lyricsKeyTrimmed(item->artist);
    if (query.title.isEmpty() || query.artist.isEmpty())
        return std::nullopt;
    // A missing album does not prevent a key; it becomes empty text, unlike the title and artist
    // checked above.
    query.album = lyricsKeyTrimmed(item->album);
    // A length that is zero, negative or not finite counts as unknown. 200.5 becomes 201, and
    // 200.4 becomes 200.
    if (item->duration && std::isfinite(*item->duration) && *item->duration > 0)
        query.duration = std::round(*item->duration); // halves away from zero
    return query;
}

QJsonObject LyricsQuery::toJson() const
{
    QJsonObject object{{QStringLiteral("title"), title},
                       {QStringLiteral("artist"), artist},
                       {QStringLiteral("album"), album}};
    // An unknown length leaves the entry out, which fromJson reads back as absent.
    if (duration)
        object.insert(QStringLiteral("duration"), *duration);
    return object;
}

std::optional<LyricsQuery> LyricsQuery::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue artist = object.value(QStringLiteral("artist"));
    const QJsonValue album = object.value(QStringLiteral("album"));
    if (!title.isString() || !artist.isString() || !album.isString())
        return std::nullopt;
    LyricsQuery query{title.toString(), artist.toString(), album.toString(), std::nullopt};
    const QJsonValue duration = object.value(QStringLiteral("duration"));
    // A missing or null length is accepted as unknown, but any other type, such as the text "200",
    // rejects the whole key.
    if (duration.isDouble())
        query.duration = duration.toDouble();
    else if (!duration.isUndefined() && !duration.isNull())
        return std::nullopt;
    return query;
}

bool operator==(const LyricsQuery& a, const LyricsQuery& b)
{
    // Canonically equivalent texts (composed or decomposed accents) are equal.
    auto same = [](const QString& x, const QString& y) {
        // The plain comparison comes first, so identical texts skip the normalizing.
        return x == y || x.normalized(QString::NormalizationForm_C) == y.normalized(QString::NormalizationForm_C);
    };
    return a.duration == b.duration && same(a.title, b.title) && same(a.artist, b.artist) && same(a.album, b.album);
}

// Whether a length is present is hashed beside its value, because an absent length and 0 are
// different keys.
size_t qHash(const LyricsQuery& query, size_t seed) noexcept
{
    // Hashes the composed forms so that equal keys hash alike.
    return qHashMulti(seed, query.title.normalized(QString::NormalizationForm_C),
                      query.artist.normalized(QString::NormalizationForm_C),
                      query.album.normalized(QString::NormalizationForm_C), query.duration.has_value(),
                      query.duration.value_or(0));
}

} // namespace pierlane
