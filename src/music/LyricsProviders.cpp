#include "music/LyricsProviders.h"

#include "music/LRCParser.h"
#include "music/LyricsMatching.h"
#include "music/LyricsRegex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace pierlane::LyricsProviders {

namespace {

bool isProviderLineBreak(QChar c)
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

const LyricsRegex& instrumentalTitlePattern()
{
    static const LyricsRegex pattern(QStringLiteral(R"((?i)\b(instrumental|karaoke)\b)"));
    return pattern;
}

} // namespace

const Settings& defaultSettings()
{
    static const Settings settings{
        QUrl(QStringLiteral("https://lrclib.net")),      QUrl(QStringLiteral("https://api.textyl.co")),
        QUrl(QStringLiteral("https://textyl.co")),       QUrl(QStringLiteral("https://api.lyrics.ovh")),
        QUrl(QStringLiteral("https://lyrics.ovh")),      QStringLiteral("lyrics.ovh"),
    };
    return settings;
}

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

std::optional<LyricsState> content(const std::optional<QString>& lrc, const std::optional<QString>& plain,
                                   std::optional<double> duration)
{
    if (lrc) {
        const QList<LyricsLine> lines = parseLRC(*lrc);
        const bool hasWords = std::any_of(lines.begin(), lines.end(), [](const LyricsLine& l) { return !l.text.isEmpty(); });
        if (hasWords) {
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
        auto take = [&](qsizetype end) {
            const QString piece = text.mid(start, end - start).trimmed();
            if (!piece.isEmpty())
                texts.append(piece);
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isProviderLineBreak(text[i]))
                continue;
            take(i);
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        take(text.size());
        if (!texts.isEmpty())
            return LyricsState::plain(texts);
    }
    return std::nullopt;
}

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
        const double tolerance = std::min(std::max(0.02 * d, 2.0), 5.0);
        if (std::abs(*hit.duration - d) > tolerance)
            return false;
    }
    return true;
}

bool confirmsInstrumental(const Hit& hit, const LyricsQuery& query)
{
    return hit.instrumental.value_or(false) && instrumentalTitlePattern().matches(query.title)
        && hit.syncedLyrics.value_or(QString()).trimmed().isEmpty() && hit.plainLyrics.value_or(QString()).trimmed().isEmpty();
}

std::optional<LyricsState> evaluate(const Hit& hit, const LyricsQuery& query)
{
    if (LyricsLanguage::acceptsTimed(hit.syncedLyrics, query)) {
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
        return a < b;
    });
    return order;
}

QString pathSegment(const QString& text)
{
    // A segment of only dots would climb or stay in the path: encode it whole.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString(QLatin1String("%2E")).repeated(text.size());
    static const QByteArray kept = QByteArrayLiteral("!$&'()*+,-.:;=_~@");
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(kept));
}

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
    if (text.contains(u'e') || text.contains(u'E'))
        text = QString::number(seconds, 'f', 1);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

namespace {

// One answer of step A: a body, nothing (status 404), or a failure.
struct ProviderResponse {
    enum class Kind { body, notFound, failed } kind = Kind::failed;
    QByteArray body;
};

LyricsLookupResult bareProviderResult(LyricsState state)
{
    return LyricsLookupResult{std::move(state), std::nullopt, std::nullopt};
}

QUrl providerEndpoint(const QUrl& base, const QString& path, const QList<QPair<QString, QString>>& items)
{
    QByteArray encoded = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    encoded += path.toUtf8();
    if (!items.isEmpty()) {
        QByteArray query;
        for (const auto& item : items) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
        }
        encoded += '?' + query;
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// One lookup's run through the services; kept alive by its own callbacks.
class ProviderLookup : public std::enable_shared_from_this<ProviderLookup> {
public:
    using Done = std::function<void(std::optional<LyricsLookupResult>)>;

    ProviderLookup(LyricsQuery query, LyricsTransport transport, std::shared_ptr<const LyricsJob> job, Settings settings,
                   Done done)
        : m_query(std::move(query))
        , m_transport(std::move(transport))
        , m_job(std::move(job))
        , m_settings(std::move(settings))
        , m_done(std::move(done))
    {
    }

    void start()
    {
        runLrclib([self = shared_from_this()](LyricsLookupResult stage) { self->afterLrclib(std::move(stage)); });
    }

private:
    bool cancelled() const { return m_job && m_job->cancelled; }

    LyricsLookupResult lrclibResult(LyricsState state) const
    {
        return LyricsLookupResult{std::move(state), QStringLiteral("LRCLIB"), m_settings.lrclibBase};
    }

    void finish(std::optional<LyricsLookupResult> result)
    {
        if (cancelled() || !m_done)
            return;
        Done done = std::move(m_done);
        m_done = nullptr;
        done(std::move(result));
    }

    // Step A. A cancelled lookup drops the answer and never continues.
    void request(const QUrl& url, std::function<void(ProviderResponse)> next)
    {
        if (cancelled())
            return;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setTransferTimeout(requestTimeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent));
        auto self = shared_from_this();
        m_transport(request, [self, next = std::move(next)](std::optional<LyricsTransportReply> reply) {
            if (self->cancelled())
                return;
            ProviderResponse response;
            if (reply && reply->statusCode == 200 && reply->body.size() <= maximumBodyBytes) {
                response.kind = ProviderResponse::Kind::body;
                response.body = reply->body;
            } else if (reply && reply->statusCode == 404) {
                response.kind = ProviderResponse::Kind::notFound;
            }
            next(std::move(response));
        });
    }

    // Step C: search and get at once; the first timed answer wins.
    struct Stage {
        int running = 2;
        bool over = false;
        bool sawFailure = false;
        std::optional<LyricsLookupResult> best;
        std::function<void(LyricsLookupResult)> next;
    };

    void runLrclib(std::function<void(LyricsLookupResult)> next)
    {
        auto stage = std::make_shared<Stage>();
        stage->next = std::move(next);
        auto self = shared_from_this();
        auto childEnded = [self, stage](std::optional<LyricsLookupResult> result) {
            --stage->running;
            if (stage->over)
                return;
            if (result) {
                switch (result->state.kind()) {
                case LyricsState::Case::synced:
                    // The other child's answer is dropped when it comes.
                    stage->over = true;
                    stage->next(std::move(*result));
                    return;
                case LyricsState::Case::plain:
                    stage->best = std::move(*result);
                    break;
                case LyricsState::Case::failed:
                    stage->sawFailure = true;
                    break;
                case LyricsState::Case::instrumental:
                    if (!stage->best)
                        stage->best = std::move(*result);
                    break;
                default:
                    break;
                }
            }
            if (stage->running > 0)
                return;
            stage->over = true;
            if (stage->best)
                stage->next(std::move(*stage->best));
            else
                stage->next(bareProviderResult(stage->sawFailure ? LyricsState::failed() : LyricsState::unavailable()));
        };
        auto searchStep = std::make_shared<SearchWalk>();
        searchStep->lists = LyricsDiscovery::searches(m_query);
        searchStep->stage = stage;
        searchStep->ended = childEnded;
        walkSearch(searchStep);
        runGet(stage, childEnded);
    }

    // Step D.
    struct SearchWalk {
        QList<LyricsDiscovery::Search> lists;
        qsizetype index = 0;
        std::optional<LyricsLookupResult> best;
        std::shared_ptr<Stage> stage;
        std::function<void(std::optional<LyricsLookupResult>)> ended;
    };

    void walkSearch(std::shared_ptr<SearchWalk> walk)
    {
        auto endWith = [walk](std::optional<LyricsLookupResult> result) { walk->ended(std::move(result)); };
        while (true) {
            if (cancelled() || walk->stage->over)
                return;
            if (walk->index >= walk->lists.size()) {
                endWith(walk->best ? walk->best : bareProviderResult(LyricsState::unavailable()));
                return;
            }
            const QUrl url = providerEndpoint(m_settings.lrclibBase, QStringLiteral("/api/search"), walk->lists[walk->index]);
            ++walk->index;
            if (!url.isValid())
                continue;
            auto self = shared_from_this();
            request(url, [self, walk, endWith](ProviderResponse response) {
                if (walk->stage->over)
                    return;
                auto failed = [&] {
                    endWith(walk->best ? walk->best : bareProviderResult(LyricsState::failed()));
                };
                if (response.kind == ProviderResponse::Kind::failed) {
                    failed();
                    return;
                }
                const QByteArray body = response.kind == ProviderResponse::Kind::notFound ? QByteArrayLiteral("[]") : response.body;
                const std::optional<QList<Hit>> hits = decodeHits(body);
                if (!hits) {
                    failed();
                    return;
                }
                QList<Hit> candidates;
                for (const Hit& hit : *hits) {
                    if (matches(hit, self->m_query))
                        candidates.append(hit);
                }
                for (qsizetype position : candidateOrder(candidates, self->m_query)) {
                    if (self->cancelled() || walk->stage->over)
                        return;
                    const std::optional<LyricsState> answer = evaluate(candidates[position], self->m_query);
                    if (!answer)
                        continue;
                    if (answer->kind() == LyricsState::Case::synced) {
                        endWith(self->lrclibResult(*answer));
                        return;
                    }
                    if (answer->kind() == LyricsState::Case::plain)
                        walk->best = self->lrclibResult(*answer);
                    else if (!walk->best)
                        walk->best = self->lrclibResult(*answer);
                }
                self->walkSearch(walk);
            });
            return;
        }
    }

    // Step E.
    void runGet(std::shared_ptr<Stage> stage, std::function<void(std::optional<LyricsLookupResult>)> ended)
    {
        if (stage->over || cancelled())
            return; // the search already answered with timed lyrics
        QList<QPair<QString, QString>> items{{QStringLiteral("track_name"), m_query.title},
                                             {QStringLiteral("artist_name"), m_query.artist}};
        if (!m_query.album.isEmpty())
            items.append({QStringLiteral("album_name"), m_query.album});
        if (m_query.duration)
            items.append({QStringLiteral("duration"), durationText(*m_query.duration)});
        const QUrl url = providerEndpoint(m_settings.lrclibBase, QStringLiteral("/api/get"), items);
        if (!url.isValid()) {
            ended(std::nullopt);
            return;
        }
        auto self = shared_from_this();
        request(url, [self, stage, ended](ProviderResponse response) {
            if (stage->over)
                return;
            if (response.kind == ProviderResponse::Kind::failed) {
                ended(bareProviderResult(LyricsState::failed()));
                return;
            }
            if (response.kind == ProviderResponse::Kind::notFound) {
                ended(std::nullopt);
                return;
            }
            const std::optional<Hit> hit = decodeHit(response.body);
            if (!hit) {
                ended(bareProviderResult(LyricsState::failed()));
                return;
            }
            if (!matches(*hit, self->m_query)) {
                ended(std::nullopt);
                return;
            }
            const std::optional<LyricsState> answer = evaluate(*hit, self->m_query);
            ended(answer ? std::optional<LyricsLookupResult>(self->lrclibResult(*answer)) : std::nullopt);
        });
    }

    // Step B after the LRCLIB stage.
    void afterLrclib(LyricsLookupResult stage)
    {
        if (stage.state.kind() == LyricsState::Case::synced) {
            finish(std::move(stage));
            return;
        }
        const LyricsState::Case kind = stage.state.kind();
        std::optional<LyricsLookupResult> fallback;
        if (kind == LyricsState::Case::plain || kind == LyricsState::Case::instrumental)
            fallback = stage;
        const bool stageFailed = kind == LyricsState::Case::failed;
        auto self = shared_from_this();
        runTextyl([self, fallback, stageFailed](std::optional<LyricsLookupResult> textyl) {
            if (textyl) {
                self->finish(std::move(textyl));
                return;
            }
            if (self->cancelled())
                return;
            if (fallback) {
                self->finish(fallback);
                return;
            }
            const LyricsLookupResult nothing =
                bareProviderResult(stageFailed ? LyricsState::failed() : LyricsState::unavailable());
            const QList<QPair<QString, QString>> variants = LyricsMetadata::variants(self->m_query.title, self->m_query.artist);
            if (!LyricsLanguage::allowsUnverifiedFallback(self->m_query) || variants.isEmpty()) {
                self->finish(nothing);
                return;
            }
            self->runPlain(variants.size() >= 2 ? variants[1] : variants[0], nothing);
        });
    }

    // Step F.
    void runTextyl(std::function<void(std::optional<LyricsLookupResult>)> next)
    {
        const QList<QPair<QString, QString>> variants = LyricsMetadata::variants(m_query.title, m_query.artist);
        if (!LyricsLanguage::allowsUnverifiedFallback(m_query) || variants.isEmpty()) {
            next(std::nullopt);
            return;
        }
        const QUrl url = providerEndpoint(m_settings.textylApiBase, QStringLiteral("/api/lyrics"),
                                          {{QStringLiteral("artist"), variants[0].second},
                                           {QStringLiteral("title"), variants[0].first}});
        if (!url.isValid()) {
            next(std::nullopt);
            return;
        }
        auto self = shared_from_this();
        request(url, [self, next](ProviderResponse response) {
            if (response.kind != ProviderResponse::Kind::body) {
                next(std::nullopt);
                return;
            }
            next(self->textylLines(response.body));
        });
    }

    std::optional<LyricsLookupResult> textylLines(const QByteArray& body) const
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
            if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || (m_query.duration && *seconds > *m_query.duration))
                return std::nullopt; // one bad cue refuses the whole answer
            cues.push_back({*seconds, lyrics.value_or(QString()).trimmed(), i});
        }
        std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) {
            return a.seconds != b.seconds ? a.seconds < b.seconds : a.position < b.position;
        });
        QList<LyricsLine> lines;
        QStringList texts;
        bool hasWords = false;
        for (const Cue& cue : cues) {
            lines.append(LyricsLine{lines.size(), cue.seconds, cue.lyrics});
            texts.append(cue.lyrics);
            hasWords = hasWords || !cue.lyrics.isEmpty();
        }
        if (!hasWords || !LyricsLanguage::accepts(texts.join(QLatin1Char('\n')), m_query, std::nullopt))
            return std::nullopt;
        return LyricsLookupResult{LyricsState::synced(lines), QStringLiteral("Textyl"), m_settings.textylHome};
    }

    // Step G.
    void runPlain(const QPair<QString, QString>& variant, LyricsLookupResult nothing)
    {
        const QString artist = pathSegment(LyricsMetadata::primaryArtist(variant.second));
        const QString title = pathSegment(variant.first);
        QByteArray encoded = m_settings.plainApiBase.toEncoded(QUrl::StripTrailingSlash);
        encoded += "/v1/" + artist.toLatin1() + '/' + title.toLatin1();
        const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
        // QUrl decodes %2E back to a dot, so an artist or title of "." or ".."
        // would go out as a segment that climbs the path: such a name cannot
        // be sent, and the service is not asked.
        const QStringList sent = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
        const bool climbs = sent.size() < 2 || sent.last() == QLatin1String(".") || sent.last() == QLatin1String("..")
            || sent[sent.size() - 2] == QLatin1String(".") || sent[sent.size() - 2] == QLatin1String("..");
        if (!url.isValid() || climbs) {
            finish(nothing);
            return;
        }
        auto self = shared_from_this();
        request(url, [self, nothing](ProviderResponse response) {
            if (response.kind == ProviderResponse::Kind::failed) {
                self->finish(bareProviderResult(LyricsState::failed()));
                return;
            }
            if (response.kind == ProviderResponse::Kind::notFound) {
                self->finish(nothing);
                return;
            }
            const std::optional<QJsonDocument> document = providerJson(response.body);
            std::optional<QString> lyrics;
            if (!document || !document->isObject() || !decodeProviderField(document->object(), "lyrics", lyrics)) {
                self->finish(bareProviderResult(LyricsState::failed()));
                return;
            }
            if (!lyrics || !LyricsLanguage::accepts(*lyrics, self->m_query, std::nullopt)) {
                self->finish(nothing);
                return;
            }
            const std::optional<LyricsState> state = content(std::nullopt, lyrics, std::nullopt);
            if (!state) {
                self->finish(nothing);
                return;
            }
            self->finish(LyricsLookupResult{*state, self->m_settings.plainName, self->m_settings.plainHome});
        });
    }

    LyricsQuery m_query;
    LyricsTransport m_transport;
    std::shared_ptr<const LyricsJob> m_job;
    Settings m_settings;
    Done m_done;
};

} // namespace

void fetch(const LyricsQuery& query, const LyricsTransport& transport, std::shared_ptr<const LyricsJob> job,
           std::function<void(std::optional<LyricsLookupResult>)> done, const Settings& settings)
{
    auto lookup = std::make_shared<ProviderLookup>(query, transport, std::move(job), settings, std::move(done));
    lookup->start();
}

} // namespace pierlane::LyricsProviders
