/*
 * Turns the bodies of the lyrics services into checked values, with no network access or state of
 * its own. JSON is decoded strictly into records, records are compared with the key and ordered by
 * fit, and their texts become a synced, plain or instrumental state. An empty optional from a
 * decoder means an unreadable answer, which is kept apart from a readable one without lyrics. The
 * remaining helpers write names and durations in the form the request URLs need.
 */
#include "music/LyricsRecords.h"

#include "music/LRCParser.h"
#include "music/LyricsMatching.h"
#include "music/LyricsRegex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pierlane::LyricsProviders {

namespace {

bool isRecordLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// JSON null or a missing key is none; a value of another type fails the answer.
template <typename T>
bool decodeProviderField(const QJsonObject& object, const char* key, std::optional<T>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // The field stays empty and decoding goes on; whether a missing value matters is decided
    // later, for example in matches.
    if (value.isUndefined() || value.isNull())
        return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!value.isString())
            return false;
        field = value.toString();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.isDouble())
            return false;
        field = value.toDouble();
    } else {
        if (!value.isBool())
            return false;
        field = value.toBool();
    }
    return true;
}

// One field of the wrong type refuses the record: a duration sent as the text "215" gives none,
// not a hit without a duration.
std::optional<Hit> decodeHitObject(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Hit hit;
    if (!decodeProviderField(object, "trackName", hit.trackName) || !decodeProviderField(object, "artistName", hit.artistName)
        || !decodeProviderField(object, "albumName", hit.albumName) || !decodeProviderField(object, "duration", hit.duration)
        || !decodeProviderField(object, "instrumental", hit.instrumental)
        || !decodeProviderField(object, "syncedLyrics", hit.syncedLyrics)
        || !decodeProviderField(object, "plainLyrics", hit.plainLyrics))
        return std::nullopt;
    return hit;
}

std::optional<QJsonDocument> providerJson(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// Whole words in either case: "Song (Karaoke Version)" matches, "Instrumentals" doesn't.
const LyricsRegex& instrumentalTitlePattern()
{
    static const LyricsRegex pattern(QStringLiteral(R"((?i)\b(instrumental|karaoke)\b)"));
    return pattern;
}

} // namespace

// One bad record refuses the whole list, while an empty array is a valid answer with no hits. The
// search walk relies on that when it stands "[]" in for a 404.
std::optional<QList<Hit>> decodeHits(const QByteArray& body)
{
    const std::optional<QJsonDocument> document = providerJson(body);
    if (!document || !document->isArray())
        return std::nullopt;
    QList<Hit> hits;
    for (const QJsonValue& value : document->array()) {
        std::optional<Hit> hit = decodeHitObject(value);
        if (!hit)
            return std::nullopt;
        hits.append(std::move(*hit));
    }
    return hits;
}

std::optional<Hit> decodeHit(const QByteArray& body)
{
    const std::optional<QJsonDocument> document = providerJson(body);
    if (!document || !document->isObject())
        return std::nullopt;
    return decodeHitObject(document->object());
}

// Tries the timed text first and falls through to the plain one when the timed text has no words
// or doesn't fit the duration. None means that neither gave a line.
std::optional<LyricsState> content(const std::optional<QString>& lrc, const std::optional<QString>& plain,
                                   std::optional<double> duration)
{
    if (lrc) {
        const QList<LyricsLine> lines = parseLRC(*lrc);
        // Lines without text are allowed as pauses, but at least one line must have words.
        const bool hasWords = std::any_of(lines.begin(), lines.end(), [](const LyricsLine& l) { return !l.text.isEmpty(); });
        if (hasWords) {
            // One line past the end refuses all the timed lyrics: with a duration of 180, a line
            // at 181 fails and one at exactly 180 passes.
            const bool fits = !duration
                || std::all_of(lines.begin(), lines.end(), [&](const LyricsLine& l) { return l.time <= *duration; });
            if (fits)
                return LyricsState::synced(lines);
        }
    }
    if (plain) {
        QStringList texts;
        qsizetype start = 0;
        const QString& text = *plain;
        // Trims each piece and drops blank ones, so "a", an empty line and "b" give two lines.
        auto take = [&](qsizetype end) {
            const QString piece = text.mid(start, end - start).trimmed();
            if (!piece.isEmpty())
                texts.append(piece);
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isRecordLineBreak(text[i]))
                continue;
            take(i);
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        // The text after the last break, or the whole text when it has no break.
        take(text.size());
        if (!texts.isEmpty())
            return LyricsState::plain(texts);
    }
    return std::nullopt;
}

// Each test can only refuse, and a hit must pass them all. Title and artist are required; album
// and duration are held against the hit only as far as the key or the hit gives them.
bool matches(const Hit& hit, const LyricsQuery& query)
{
    if (!hit.trackName || !hit.artistName)
        return false;
    if (!LyricsLanguage::metadataCompatible(*hit.trackName, hit.albumName, query))
        return false;
    if (!LyricsMetadata::soundtrackCompatible(*hit.trackName, hit.albumName, query))
        return false;
    if (!LyricsMetadata::equivalent(LyricsMetadata::cleanTitle(*hit.trackName), LyricsMetadata::cleanTitle(query.title)))
        return false;
    if (!LyricsMetadata::equivalent(LyricsMetadata::primaryArtist(*hit.artistName), LyricsMetadata::primaryArtist(query.artist)))
        return false;
    if (!query.album.isEmpty()) {
        if (!hit.albumName || !LyricsMetadata::equivalent(*hit.albumName, query.album))
            return false;
    } else if (hit.albumName && LyricsMetadata::hasVariantWord(*hit.albumName)
               && !LyricsMetadata::hasVariantWord(query.title)) {
        return false;
    }
    if (query.duration) {
        if (!hit.duration || !std::isfinite(*hit.duration) || !(*hit.duration > 0))
            return false;
        const double d = *query.duration;
        // Two percent of the length, held between 2 and 5 seconds: 60 gives 1.2 and is raised to
        // 2, 200 gives 4, and 300 gives 6 and is cut to 5.
        const double tolerance = std::min(std::max(0.02 * d, 2.0), 5.0);
        if (std::abs(*hit.duration - d) > tolerance)
            return false;
    }
    return true;
}

// The service's flag alone isn't enough: the wanted title must say so too, and both texts must be
// blank.
bool confirmsInstrumental(const Hit& hit, const LyricsQuery& query)
{
    return hit.instrumental.value_or(false) && instrumentalTitlePattern().matches(query.title)
        && hit.syncedLyrics.value_or(QString()).trimmed().isEmpty() && hit.plainLyrics.value_or(QString()).trimmed().isEmpty();
}

// Gives the best state of one record in the order timed, plain, instrumental. Each text must pass
// the language check before it is read.
std::optional<LyricsState> evaluate(const Hit& hit, const LyricsQuery& query)
{
    if (LyricsLanguage::acceptsTimed(hit.syncedLyrics, query)) {
        // The plain text is held back here, because it has to pass its own language check first.
        std::optional<LyricsState> timed = content(hit.syncedLyrics, std::nullopt, query.duration);
        if (timed && timed->kind() == LyricsState::Case::synced)
            return timed;
    }
    const QString plain = hit.plainLyrics.value_or(QString());
    if (LyricsLanguage::accepts(plain, query, std::nullopt)) {
        if (std::optional<LyricsState> untimed = content(std::nullopt, hit.plainLyrics, query.duration))
            return untimed;
    }
    if (confirmsInstrumental(hit, query))
        return LyricsState::instrumental();
    return std::nullopt;
}

// Returns positions in `candidates`, best first. With a duration in the key, closeness comes
// before timing: for 200 seconds, a plain hit of 200 goes ahead of a timed one of 201.
QList<qsizetype> candidateOrder(const QList<Hit>& candidates, const LyricsQuery& query)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        order.append(i);
    auto timed = [](const Hit& hit) { return !hit.syncedLyrics.value_or(QString()).isEmpty(); };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Hit& x = candidates[a];
        const Hit& y = candidates[b];
        if (query.duration) {
            const double dx = std::abs(*query.duration - x.duration.value_or(0));
            const double dy = std::abs(*query.duration - y.duration.value_or(0));
            if (dx != dy)
                return dx < dy;
        }
        if (timed(x) != timed(y))
            return timed(x);
        // Keeps the service's own order among equals.
        return a < b;
    });
    return order;
}

QString pathSegment(const QString& text)
{
    // A segment of only dots would climb or stay in the path: encode it whole.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString(QLatin1String("%2E")).repeated(text.size());
    // Characters left as they are. Slash, question mark, hash and percent sign aren't among them,
    // so "AC/DC" becomes AC%2FDC and stays one segment.
    static const QByteArray kept = QByteArrayLiteral("!$&'()*+,-.:;=_~@");
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(kept));
}

// Writes seconds as a decimal with at least one digit after the point: 215 gives "215.0" and
// 215.35 stays "215.35".
QString durationText(double seconds)
{
    QString text = QString::number(seconds, 'g', 17);
    // The shortest text that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(seconds, 'g', precision);
        if (candidate.toDouble() == seconds) {
            text = candidate;
            break;
        }
    }
    // Round numbers can end the loop in exponent form: 200 reads back from "2e+02" at precision 1
    // and is written again here as "200.0".
    if (text.contains(u'e') || text.contains(u'E'))
        text = QString::number(seconds, 'f', 1);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// Gives the cues as lines in time order, or none when the answer is unreadable, wordless or
// refused by the language check.
std::optional<QList<LyricsLine>> textylLines(const QByteArray& body, const LyricsQuery& query)
{
    const std::optional<QJsonDocument> document = providerJson(body);
    if (!document || !document->isArray())
        return std::nullopt;
    struct Cue {
        double seconds;
        QString lyrics;
        qsizetype position;
    };
    std::vector<Cue> cues;
    const QJsonArray array = document->array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array[i].isObject())
            return std::nullopt;
        const QJsonObject object = array[i].toObject();
        std::optional<double> seconds;
        std::optional<QString> lyrics;
        if (!decodeProviderField(object, "seconds", seconds) || !decodeProviderField(object, "lyrics", lyrics))
            return std::nullopt;
        if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || (query.duration && *seconds > *query.duration))
            return std::nullopt; // one bad cue refuses the whole answer
        cues.push_back({*seconds, lyrics.value_or(QString()).trimmed(), i});
    }
    // Cues may arrive out of order; those with the same time keep their order in the answer.
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.position < b.position;
    });
    QList<LyricsLine> lines;
    QStringList texts;
    bool hasWords = false;
    for (const Cue& cue : cues) {
        // The size before the append numbers the lines from 0 in sorted order, not in the order
        // received.
        lines.append(LyricsLine{lines.size(), cue.seconds, cue.lyrics});
        texts.append(cue.lyrics);
        hasWords = hasWords || !cue.lyrics.isEmpty();
    }
    if (!hasWords || !LyricsLanguage::accepts(texts.join(QLatin1Char('\n')), query, std::nullopt))
        return std::nullopt;
    return lines;
}

std::optional<std::optional<QString>> plainResponse(const QByteArray& body)
{
    const std::optional<QJsonDocument> document = providerJson(body);
    std::optional<QString> lyrics;
    if (!document || !document->isObject() || !decodeProviderField(document->object(), "lyrics", lyrics))
        return std::nullopt;
    // Wrapped in the outer optional: a readable object without lyrics gives a set outer and an
    // empty inner value.
    return lyrics;
}

} // namespace pierlane::LyricsProviders
