/*
 * Runs one lyrics lookup as a chain of callbacks over a single shared object. The key is first
 * turned into a plan of search queries and name variants; two LRCLIB requests then race, and their
 * outcome decides whether Textyl and the plain-lyrics service are asked after them. Requests pass
 * through one function that sorts replies into body, not found or failed, and decoding passes
 * through another that may move it to a different thread. A cancelled job stops the chain without
 * a result, and the final hand-over checks for it once more. The object lives as long as a pending
 * callback holds it.
 */
#include "music/LyricsProviders.h"

#include "music/LyricsMatching.h"


namespace pierlane::LyricsProviders {

// Built on the first call and kept from then on, so the reference can serve as the default
// argument of fetch. A lookup takes its own copy.
const Settings& defaultSettings()
{
    static const Settings settings{
        QUrl(QStringLiteral("https://lrclib.net")),      QUrl(QStringLiteral("https://api.textyl.co")),
        QUrl(QStringLiteral("https://textyl.co")),       QUrl(QStringLiteral("https://api.lyrics.ovh")),
        QUrl(QStringLiteral("https://lyrics.ovh")),      QStringLiteral("lyrics.ovh"),
    };
    return settings;
}

namespace {

// One answer of step A: a body, nothing (status 404), or a failure.
struct ProviderResponse {
    // Starts as failed, so a missing reply, an oversized body or a status other than 200 and 404
    // needs no branch of its own in request.
    enum class Kind { body, notFound, failed } kind = Kind::failed;
    // Filled for Kind::body alone, so callers look at kind before they read it.
    QByteArray body;
};

// Leaves the source's name and address empty, for the unavailable and failed states, which are
// credited to no service.
LyricsLookupResult bareProviderResult(LyricsState state)
{
    return LyricsLookupResult{std::move(state), std::nullopt, std::nullopt};
}

// Joins base, path and query as encoded bytes. Names and values are percent-encoded one by one, so
// a title "A&B" becomes track_name=A%26B and cannot split into two items. The path must bring its
// own leading slash.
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
    // Strict parsing turns malformed text into an invalid QUrl instead of repairing it; the
    // callers test isValid before they send anything.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// One lookup's run through the services; kept alive by its own callbacks.
class ProviderLookup : public std::enable_shared_from_this<ProviderLookup> {
public:
    using Done = std::function<void(std::optional<LyricsLookupResult>)>;

    ProviderLookup(LyricsQuery query, LyricsTransport transport, std::shared_ptr<const LyricsJob> job, Settings settings,
                   Done done, LyricsMatching matching)
        : m_query(std::move(query))
        , m_transport(std::move(transport))
        , m_job(std::move(job))
        , m_settings(std::move(settings))
        , m_done(std::move(done))
        , m_matching(std::move(matching))
    {
    }

    // Must run after construction, on an object already held by a shared_ptr, because offThread
    // calls shared_from_this. No request leaves before the plan is stored, since later stages read
    // m_plan without checking that it is there.
    void start()
    {
        offThread<Plan>(
            [query = m_query] {
                Plan plan;
                plan.searches = LyricsDiscovery::searches(query);
                plan.variants = LyricsMetadata::variants(query.title, query.artist);
                plan.unverifiedFallback = LyricsLanguage::allowsUnverifiedFallback(query);
                return plan;
            },
            [](const std::shared_ptr<ProviderLookup>& self, Plan plan) {
                self->m_plan = std::move(plan);
                self->runLrclib(
                    [self](LyricsLookupResult stage) { self->afterLrclib(std::move(stage)); });
            });
    }

private:
    // A lookup without a job can't be cancelled and runs to its end.
    bool cancelled() const { return m_job && m_job->cancelled; }

    // What the key's text gives for the whole lookup, worked out once.
    struct Plan {
        // Each entry is the list of query items of one search request, sent in this order.
        QList<LyricsDiscovery::Search> searches;
        // Title first, artist second in each pair; Textyl and the plain service both rely on that
        // order.
        QList<QPair<QString, QString>> variants;
        // Gates Textyl as well as the plain-lyrics service; when false, LRCLIB is the sole source.
        bool unverifiedFallback = false;
    };

    // Runs `work` where the matching runs (off the caller's thread when one
    // was given), then `then` with its result back here, unless the lookup
    // was cancelled meanwhile. `work` gets copies only: it shares nothing
    // with the lookup.
    template <typename Result, typename Work, typename Then>
    void offThread(Work work, Then then)
    {
        // Captured by the callback below, this keeps the lookup alive while the work is out on
        // another thread.
        auto self = shared_from_this();
        // Without a matching runner both steps run inside this call, so `then` may already have
        // started the next request when offThread returns.
        if (!m_matching) {
            then(self, work());
            return;
        }
        // Carries the result from the work to the continuation. Result is often an optional
        // itself, so the outer has_value tells that the work ran, not that it found something.
        auto slot = std::make_shared<std::optional<Result>>();
        m_matching([slot, work = std::move(work)]() mutable { slot->emplace(work()); },
                   [self, slot, then = std::move(then)]() mutable {
                       if (self->cancelled() || !slot->has_value())
                           return;
                       then(self, std::move(**slot));
                   });
    }

    LyricsLookupResult lrclibResult(LyricsState state) const
    {
        return LyricsLookupResult{std::move(state), QStringLiteral("LRCLIB"), m_settings.lrclibBase};
    }

    // Gives the result out at most once. The callback is moved out and the member cleared before
    // the call, so a second finish, even one made from inside done, returns early.
    void finish(std::optional<LyricsLookupResult> result)
    {
        if (cancelled() || !m_done)
            return;
        Done done = std::move(m_done);
        m_done = nullptr;
        done(std::move(result));
    }

    // One request of any provider. A cancelled lookup drops the answer and
    // never continues.
    void request(const QUrl& url, std::function<void(ProviderResponse)> next)
    {
        if (cancelled())
            return;
        // Never from a cache: the transport keeps none.
        HttpRequest request;
        request.url = url;
        request.idleTimeoutMs = requestTimeoutMs;
        request.headers = {{"User-Agent", QByteArray(userAgent)}};
        // A service that moves a lookup to another of its addresses, at least
        // as safe, is followed there, as the lookups always have been.
        request.followsSaferRedirects = true;
        // Holds the lookup until the transport lets go of the callback; fetch itself keeps no
        // reference.
        auto self = shared_from_this();
        m_transport(request, [self, next = std::move(next)](std::optional<LyricsTransportReply> reply) {
            if (self->cancelled())
                return;
            ProviderResponse response;
            // The cap is inclusive: a body of 2,000,000 bytes passes and one of 2,000,001 counts
            // as failed. Other success codes such as 204 count as failed too.
            if (reply && reply->statusCode == 200 && reply->body.size() <= maximumBodyBytes) {
                response.kind = ProviderResponse::Kind::body;
                response.body = reply->body;
            } else if (reply && reply->statusCode == 404) {
                response.kind = ProviderResponse::Kind::notFound;
            }
            next(std::move(response));
        });
    }

    // The LRCLIB stage: search and get at once; the first timed answer wins.
    struct Stage {
        // Set to 2 before either child starts. If the search ended at once, counting children as
        // they start would reach zero and close the stage before get was sent.
        int running = 2;
        // Set once next has been chosen; both children test it after each wait and drop late work.
        bool over = false;
        // Makes an empty stage end as failed rather than unavailable, so that a service error
        // isn't reported as "no lyrics".
        bool sawFailure = false;
        std::optional<LyricsLookupResult> best;
        std::function<void(LyricsLookupResult)> next;
    };

    // Starts both children and calls next at most once: at the first timed answer, or when both
    // have ended. On cancellation next isn't called at all.
    void runLrclib(std::function<void(LyricsLookupResult)> next)
    {
        auto stage = std::make_shared<Stage>();
        stage->next = std::move(next);
        auto self = shared_from_this();
        auto childEnded = [self, stage](std::optional<LyricsLookupResult> result) {
            // Counted down even when the stage is over, so the number stays true for the child
            // that ends late.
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
                // Plain lyrics replace whatever is held, while an instrumental answer below only
                // fills an empty place. If search says instrumental and get then brings plain
                // lyrics, the plain lyrics win; in the reverse order they stay.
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
            // One child is still out and could bring timed lyrics, so the best answer so far has
            // to wait.
            if (stage->running > 0)
                return;
            stage->over = true;
            // A usable answer hides a failure of the other child: plain lyrics from get are passed
            // on even when the search failed.
            if (stage->best)
                stage->next(std::move(*stage->best));
            else
                stage->next(bareProviderResult(stage->sawFailure ? LyricsState::failed() : LyricsState::unavailable()));
        };
        auto searchStep = std::make_shared<SearchWalk>();
        searchStep->lists = m_plan.searches;
        searchStep->stage = stage;
        searchStep->ended = childEnded;
        walkSearch(searchStep);
        runGet(stage, childEnded);
    }

    // LRCLIB's search, one query after another, until a matching hit has
    // timed lyrics; plain lyrics are kept as the best so far.
    struct SearchWalk {
        QList<LyricsDiscovery::Search> lists;
        // The next query to send; it lives here rather than in walkSearch because the walk leaves
        // that function for every reply.
        qsizetype index = 0;
        std::optional<LyricsLookupResult> best;
        std::shared_ptr<Stage> stage;
        std::function<void(std::optional<LyricsLookupResult>)> ended;
    };

    // Sends one query and returns; the reply's continuation calls it again with the same walk. The
    // loop turns only to skip queries that give no valid URL.
    void walkSearch(std::shared_ptr<SearchWalk> walk)
    {
        auto endWith = [walk](std::optional<LyricsLookupResult> result) { walk->ended(std::move(result)); };
        while (true) {
            // Ends without calling `ended`: the stage has its answer already, or the lookup is
            // cancelled and nobody waits for one.
            if (cancelled() || walk->stage->over)
                return;
            if (walk->index >= walk->lists.size()) {
                endWith(walk->best ? walk->best : bareProviderResult(LyricsState::unavailable()));
                return;
            }
            const QUrl url = providerEndpoint(m_settings.lrclibBase, QStringLiteral("/api/search"), walk->lists[walk->index]);
            // Moved on before the request, so that the continuation resumes at the following query
            // instead of repeating this one.
            ++walk->index;
            if (!url.isValid())
                continue;
            auto self = shared_from_this();
            request(url, [self, walk, endWith](ProviderResponse response) {
                if (walk->stage->over)
                    return;
                // A failed request ends the walk, and the remaining queries aren't tried. Plain
                // lyrics from an earlier query still count and are preferred to the failure.
                if (response.kind == ProviderResponse::Kind::failed) {
                    endWith(walk->best ? walk->best : bareProviderResult(LyricsState::failed()));
                    return;
                }
                // A 404 is read as an empty list of hits, so the walk goes on to the next query
                // just as it does after a search without matches.
                const QByteArray body = response.kind == ProviderResponse::Kind::notFound ? QByteArrayLiteral("[]") : response.body;
                // The answers of the matching hits in their order, up to the
                // first timed one; none when the body is unreadable.
                self->offThread<std::optional<QList<LyricsState>>>(
                    [body, query = self->m_query]() -> std::optional<QList<LyricsState>> {
                        const std::optional<QList<Hit>> hits = decodeHits(body);
                        if (!hits)
                            return std::nullopt;
                        QList<Hit> candidates;
                        for (const Hit& hit : *hits) {
                            if (matches(hit, query))
                                candidates.append(hit);
                        }
                        QList<LyricsState> answers;
                        for (qsizetype position : candidateOrder(candidates, query)) {
                            const std::optional<LyricsState> answer = evaluate(candidates[position], query);
                            if (!answer)
                                continue;
                            answers.append(*answer);
                            // Later candidates are closer to nothing the caller would use: a timed
                            // answer ends the walk as soon as it is read.
                            if (answer->kind() == LyricsState::Case::synced)
                                break;
                        }
                        return answers;
                    },
                    [walk, endWith](const std::shared_ptr<ProviderLookup>& self,
                                    std::optional<QList<LyricsState>> answers) {
                        if (walk->stage->over)
                            return;
                        if (!answers) {
                            endWith(walk->best ? walk->best : bareProviderResult(LyricsState::failed()));
                            return;
                        }
                        for (const LyricsState& answer : std::as_const(*answers)) {
                            if (answer.kind() == LyricsState::Case::synced) {
                                endWith(self->lrclibResult(answer));
                                return;
                            }
                            // Plain lyrics take the place of an earlier answer, including one from
                            // a previous query; an instrumental answer is kept only while there is
                            // nothing else.
                            if (answer.kind() == LyricsState::Case::plain)
                                walk->best = self->lrclibResult(answer);
                            else if (!walk->best)
                                walk->best = self->lrclibResult(answer);
                        }
                        // No timed lyrics in this answer, so the next query is sent, or the walk
                        // ends with the best when none is left.
                        self->walkSearch(walk);
                    });
            });
            return;
        }
    }

    // LRCLIB's get for the exact title, artist, album and duration.
    void runGet(std::shared_ptr<Stage> stage, std::function<void(std::optional<LyricsLookupResult>)> ended)
    {
        if (stage->over || cancelled())
            return; // the search already answered with timed lyrics
        QList<QPair<QString, QString>> items{{QStringLiteral("track_name"), m_query.title},
                                             {QStringLiteral("artist_name"), m_query.artist}};
        if (!m_query.album.isEmpty())
            items.append({QStringLiteral("album_name"), m_query.album});
        // Without a known duration the item is left out. With one, 215 seconds goes out as
        // duration=215.0.
        if (m_query.duration)
            items.append({QStringLiteral("duration"), durationText(*m_query.duration)});
        const QUrl url = providerEndpoint(m_settings.lrclibBase, QStringLiteral("/api/get"), items);
        if (!url.isValid()) {
            // An empty result ends this child without marking a failure; the stage then rests on
            // the search alone.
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
            // Unreadable: none; a record for another recording: an absent answer.
            self->offThread<std::optional<std::optional<LyricsState>>>(
                [body = response.body, query = self->m_query]() -> std::optional<std::optional<LyricsState>> {
                    const std::optional<Hit> hit = decodeHit(body);
                    if (!hit)
                        return std::nullopt;
                    if (!matches(*hit, query))
                        return std::optional<LyricsState>();
                    // An empty result of evaluate is wrapped, so the outer optional is still set:
                    // the record was readable but gave nothing. That differs from the nullopt
                    // above, which becomes a failure.
                    return evaluate(*hit, query);
                },
                [stage, ended](const std::shared_ptr<ProviderLookup>& self,
                               std::optional<std::optional<LyricsState>> answer) {
                    if (stage->over)
                        return;
                    if (!answer) {
                        ended(bareProviderResult(LyricsState::failed()));
                        return;
                    }
                    ended(*answer ? std::optional<LyricsLookupResult>(self->lrclibResult(**answer)) : std::nullopt);
                });
        });
    }

    // After the LRCLIB stage: timed lyrics end the lookup; otherwise Textyl is
    // asked, then what LRCLIB had, then the plain-lyrics service.
    void afterLrclib(LyricsLookupResult stage)
    {
        if (stage.state.kind() == LyricsState::Case::synced) {
            finish(std::move(stage));
            return;
        }
        const LyricsState::Case kind = stage.state.kind();
        std::optional<LyricsLookupResult> fallback;
        // Held back instead of finishing now, because Textyl may still have timed lyrics for the
        // song, and those are preferred to plain ones.
        if (kind == LyricsState::Case::plain || kind == LyricsState::Case::instrumental)
            fallback = stage;
        // Remembered for the end of the chain: if no other service helps, the user gets failed
        // instead of unavailable.
        const bool stageFailed = kind == LyricsState::Case::failed;
        auto self = shared_from_this();
        // Trouble at Textyl arrives here as an empty result and isn't told apart from having no
        // lyrics.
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
            const QList<QPair<QString, QString>>& variants = self->m_plan.variants;
            if (!self->m_plan.unverifiedFallback || variants.isEmpty()) {
                self->finish(nothing);
                return;
            }
            // Textyl was asked with the first variant; the plain service gets the second when
            // there is one. With a single variant both use the same names.
            self->runPlain(variants.size() >= 2 ? variants[1] : variants[0], nothing);
        });
    }

    // Textyl, only for queries allowed an unverified fallback.
    void runTextyl(std::function<void(std::optional<LyricsLookupResult>)> next)
    {
        const QList<QPair<QString, QString>>& variants = m_plan.variants;
        // Calls next directly, so afterLrclib's continuation runs within this call and settles on
        // the fallback or on nothing.
        if (!m_plan.unverifiedFallback || variants.isEmpty()) {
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
            // Not found and failed are treated alike: the chain goes on without Textyl.
            if (response.kind != ProviderResponse::Kind::body) {
                next(std::nullopt);
                return;
            }
            self->offThread<std::optional<QList<LyricsLine>>>(
                [body = response.body, query = self->m_query] { return textylLines(body, query); },
                [next](const std::shared_ptr<ProviderLookup>& self, std::optional<QList<LyricsLine>> lines) {
                    if (!lines) {
                        next(std::nullopt);
                        return;
                    }
                    next(LyricsLookupResult{LyricsState::synced(*lines), QStringLiteral("Textyl"),
                                            self->m_settings.textylHome});
                });
        });
    }

    // The plain-lyrics service, the last resort.
    void runPlain(const QPair<QString, QString>& variant, LyricsLookupResult nothing)
    {
        const QString artist = pathSegment(LyricsMetadata::primaryArtist(variant.second));
        const QString title = pathSegment(variant.first);
        QByteArray encoded = m_settings.plainApiBase.toEncoded(QUrl::StripTrailingSlash);
        // Both names are plain ASCII after percent-encoding, so toLatin1 loses no characters.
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
                // Replaces `nothing` even when that was unavailable, as the last service could not
                // be asked properly.
                self->finish(bareProviderResult(LyricsState::failed()));
                return;
            }
            if (response.kind == ProviderResponse::Kind::notFound) {
                self->finish(nothing);
                return;
            }
            // Unreadable: none; lyrics that do not fit the key: an absent state.
            self->offThread<std::optional<std::optional<LyricsState>>>(
                [body = response.body, query = self->m_query]() -> std::optional<std::optional<LyricsState>> {
                    const std::optional<std::optional<QString>> decoded = plainResponse(body);
                    if (!decoded)
                        return std::nullopt;
                    const std::optional<QString>& lyrics = *decoded;
                    // A readable reply without lyrics, or with lyrics the language check refuses,
                    // sets the outer optional and leaves the inner one empty, which leads to
                    // `nothing` below.
                    if (!lyrics || !LyricsLanguage::accepts(*lyrics, query, std::nullopt))
                        return std::optional<LyricsState>();
                    return content(std::nullopt, lyrics, std::nullopt);
                },
                [nothing](const std::shared_ptr<ProviderLookup>& self, std::optional<std::optional<LyricsState>> state) {
                    if (!state) {
                        self->finish(bareProviderResult(LyricsState::failed()));
                        return;
                    }
                    if (!*state) {
                        self->finish(nothing);
                        return;
                    }
                    self->finish(LyricsLookupResult{**state, self->m_settings.plainName, self->m_settings.plainHome});
                });
        });
    }

    LyricsQuery m_query;
    LyricsTransport m_transport;
    // May be null. It is read before each request and after each reply.
    std::shared_ptr<const LyricsJob> m_job;
    Settings m_settings;
    // Empty once the result has been given; finish uses that as its mark.
    Done m_done;
    LyricsMatching m_matching;
    // Filled by the first step of start and unchanged afterwards, so the later stages can refer to
    // its lists.
    Plan m_plan;
};

} // namespace

void fetch(const LyricsQuery& query, const LyricsTransport& transport, std::shared_ptr<const LyricsJob> job,
           std::function<void(std::optional<LyricsLookupResult>)> done, const Settings& settings,
           const LyricsMatching& matching)
{
    // The local pointer goes away on return and the pending callbacks carry the lookup on. With a
    // transport that replies at once and no matching runner, done can be called before fetch
    // returns.
    auto lookup = std::make_shared<ProviderLookup>(query, transport, std::move(job), settings, std::move(done), matching);
    lookup->start();
}

} // namespace pierlane::LyricsProviders
