/*
 * Turns the playing item into a lookup key and shows lyrics for it, trying the memory cache, then
 * the imported lyrics, then the fetch function, with one retry after a miss or failure. load
 * starts this path, beginLookup and finishLookup carry the asynchronous part, and publish puts
 * results into the observed state. Two guards drop late answers: the job's cancelled mark and the
 * generation token, which changes when load starts anew, the display is cleared or the current
 * track's imported lyrics change. m_cache and m_recency hold the same keys, so they have to be
 * changed together.
 */
#include "music/LyricsService.h"

#include "foundation/SerialWorker.h"
#include "music/LyricsProviders.h"
#include "music/NowPlayingService.h"

#include <QPointer>
#include <QTimer>

#include <concepts>

namespace pierlane {

namespace {

// Carries no source or URL, so publishing such a state also removes those of the previous result.
LyricsLookupResult lyricsServiceResult(LyricsState state)
{
    return LyricsLookupResult{std::move(state), std::nullopt, std::nullopt};
}

// Entries of a synced list weigh their words plus 64 bytes, of a plain list
// their words plus 32; every other state 64.
qint64 lyricsResultWeight(const LyricsLookupResult& result)
{
    const LyricsState& state = result.state;
    switch (state.kind()) {
    case LyricsState::Case::synced: {
        qint64 bytes = 0;
        for (const LyricsLine& line : state.lines())
            bytes += line.text.toUtf8().size() + 64;
        return bytes;
    }
    case LyricsState::Case::plain: {
        qint64 bytes = 0;
        for (const QString& text : state.texts())
            bytes += text.toUtf8().size() + 32;
        return bytes;
    }
    default:
        return 64;
    }
}

// The item's advertisement flag, read however the playing item carries it
// (MPRIS players report none: absent counts as not an advertisement).
template <typename Item>
bool lyricsItemIsAdvertisement(const Item& item)
{
    // The optional form has to be tried before the plain cast: casting an optional to bool tells
    // whether it holds a value, so a stored false would count as an advertisement.
    if constexpr (requires { { item.isAdvertisement() } -> std::convertible_to<bool>; })
        return item.isAdvertisement();
    else if constexpr (requires { item.isAdvertisement.value_or(false); })
        return item.isAdvertisement.value_or(false);
    else if constexpr (requires { static_cast<bool>(item.isAdvertisement); })
        return static_cast<bool>(item.isAdvertisement);
    else
        return false;
}

} // namespace

LyricsService::LyricsService(const QString& directory, QObject* parent)
    : LyricsService(Options{}, directory, parent)
{
}

LyricsService::LyricsService(Options options, const QString& directory, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_directory(directory)
{
    if (!m_options.retryDelay) {
        m_options.retryDelay = [](QObject* context, std::function<void(bool)> done) {
            // Qt's precise timers run on the monotonic clock.
            QTimer::singleShot(retryDelayMs, Qt::PreciseTimer, context, [done = std::move(done)] { done(true); });
        };
    }
    if (!m_options.fetch) {
        // A player's title and the services' answers can be long: matching
        // them (transliteration, regular expressions, LRC parsing) runs on a
        // worker, so the main thread never waits for it. A result that comes
        // back after the service is gone is dropped with the worker.
        m_matching = new SerialWorker(this);
        m_matching->begin();
        // Lookups may keep copies of this function, so it holds the worker weakly; once the worker
        // is gone, neither work nor then runs.
        LyricsMatching matching = [worker = QPointer<SerialWorker>(m_matching)](std::function<void()> work,
                                                                                std::function<void()> then) {
            if (worker)
                worker->submit(std::move(work), std::move(then));
        };
        m_options.fetch = [matching](const LyricsQuery& query, const LyricsTransport& transport,
                                     std::shared_ptr<const LyricsJob> job,
                                     std::function<void(std::optional<LyricsLookupResult>)> done) {
            LyricsProviders::fetch(query, transport, std::move(job), std::move(done),
                                   LyricsProviders::defaultSettings(), matching);
        };
    }
    if (!m_options.transport) {
        m_options.transport = [](const HttpRequest&, std::function<void(std::optional<LyricsTransportReply>)> done) {
            done(std::nullopt);
        };
    }
}

LyricsService::~LyricsService()
{
    cancelJobs();
}

QDateTime LyricsService::now() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
}

qint64 LyricsService::cachedBytes() const
{
    qint64 bytes = 0;
    for (const Cached& entry : m_cache)
        bytes += lyricsResultWeight(entry.result);
    return bytes;
}

void LyricsService::touch(const Query& key)
{
    // Removing first keeps each key in the list once, with the newest at the end.
    m_recency.removeAll(key);
    m_recency.append(key);
}

void LyricsService::forget(const Query& key)
{
    m_cache.remove(key);
    m_recency.removeAll(key);
}

void LyricsService::publish(const LyricsLookupResult& result)
{
    // Source and URL change before the state, so a slot on stateChanged already reads the ones
    // that belong to it.
    if (m_source != result.source) {
        m_source = result.source;
        emit sourceChanged();
    }
    if (m_sourceURL != result.url) {
        m_sourceURL = result.url;
        emit sourceURLChanged();
    }
    // An equal state is not assigned, so observers see no change.
    if (!(m_state == result.state)) {
        m_state = result.state;
        emit stateChanged(m_state);
    }
}

void LyricsService::cancelJobs()
{
    // The running work shares the job, so the mark must be set before the service lets go of its
    // own pointer.
    if (m_task)
        m_task->cancelled = true;
    if (m_retryTask)
        m_retryTask->cancelled = true;
    m_task.reset();
    m_retryTask.reset();
}

void LyricsService::load(const std::optional<PlayingItem>& item, bool force)
{
    const std::optional<Query> key = Query::from(item);
    if (!key) {
        clear();
        return;
    }
    // For the key already shown, a call without force leaves a failure, a waiting retry or
    // imported lyrics alone. Any other settled state goes on to the cache, where a fresh entry is
    // published again without signals.
    if (m_currentKey == key) {
        if (m_task)
            return; // a lookup runs, even when forced
        if (m_state.kind() == State::Case::failed) {
            if (!force)
                return;
        } else if (!force) {
            if (m_retryTask)
                return;
            if (m_source && m_source->startsWith(QLatin1String("Local ")))
                return;
        }
    }

    cancelJobs();
    // Answers that carry the older token are now refused by finishLookup.
    m_generation = QUuid::createUuid();
    m_currentKey = key;

    if (!force) {
        const auto cached = m_cache.constFind(*key);
        if (cached != m_cache.constEnd() && cached->expires > now()) {
            // A copy, because a slot run by publish may change the cache.
            const LyricsLookupResult result = cached->result;
            touch(*key);
            publish(result);
            return;
        }
    }
    // force skips only the cache; imported lyrics still come before the services, and they are not
    // put into the cache.
    if (m_options.local) {
        if (const std::optional<LyricsLookupResult> local = m_options.local->load(*key)) {
            publish(*local);
            return;
        }
    }
    forget(*key);
    // Has to come before the lookup: a fetch may answer at once, and loading would then replace
    // its result.
    publish(lyricsServiceResult(State::loading()));
    beginLookup(*key, m_generation, true);
}

void LyricsService::beginLookup(const Query& key, const QUuid& token, bool canRetry)
{
    // On a retry this drops the unavailable result that the first attempt cached.
    forget(key);
    auto job = std::make_shared<Job>();
    // Set before the fetch so that an answer given during the call finds its job in place.
    m_task = job;
    QPointer<LyricsService> self(this);
    m_options.fetch(key, m_options.transport, job,
                    [self, job, key, token, canRetry](std::optional<LyricsLookupResult> answer) {
                        if (!self || job->cancelled)
                            return;
                        self->finishLookup(key, token, canRetry, std::move(answer));
                    });
}

void LyricsService::finishLookup(const Query& key, const QUuid& token, bool canRetry,
                                 std::optional<LyricsLookupResult> answer)
{
    if (m_generation != token)
        return;
    const LyricsLookupResult result = answer ? std::move(*answer) : lyricsServiceResult(State::failed());
    std::optional<int> lifetime;
    // A miss is kept for 300 seconds so the track is soon asked for again; found lyrics stay for
    // 21,600 seconds, which is six hours.
    switch (result.state.kind()) {
    case State::Case::unavailable:
        lifetime = unavailableLifetimeSeconds;
        break;
    case State::Case::failed:
        break; // never cached
    default:
        lifetime = lyricsLifetimeSeconds;
        break;
    }
    if (lifetime) {
        m_cache.insert(key, Cached{result, now().addSecs(*lifetime)});
        touch(key);
        // Drops the least recently used keys until both limits hold: with a limit of 32, a 33rd
        // key pushes out one. A result heavier than the byte limit on its own is removed as well,
        // and is still published below.
        while (!m_recency.isEmpty() && (m_recency.size() > m_options.cacheLimit || cachedBytes() > cacheByteLimit)) {
            m_cache.remove(m_recency.first());
            m_recency.removeFirst();
        }
    }
    publish(result);
    m_task.reset();
    const State::Case kind = result.state.kind();
    // Only the lookup started by load may retry, so one load leads to at most two lookups.
    if (canRetry && (kind == State::Case::unavailable || kind == State::Case::failed))
        scheduleRetry(key, token);
}

void LyricsService::scheduleRetry(const Query& key, const QUuid& token)
{
    auto job = std::make_shared<Job>();
    m_retryTask = job;
    QPointer<LyricsService> self(this);
    m_options.retryDelay(this, [self, job, key, token](bool waited) {
        if (!waited || job->cancelled || !self)
            return;
        // The wait may outlast the track; both the token and the key must still be the ones it
        // began with.
        if (self->m_generation != token || self->m_currentKey != key)
            return;
        self->m_retryTask.reset();
        self->publish(lyricsServiceResult(State::loading()));
        // The token is reused because this is still the same load, and false prevents a third
        // attempt.
        self->beginLookup(key, token, false);
    });
}

void LyricsService::clear()
{
    ++m_clearCount;
    m_generation = QUuid::createUuid();
    cancelJobs();
    m_currentKey.reset();
    // Signals go out only for values that change, so clearing twice in a row emits nothing the
    // second time.
    if (!(m_state == State::idle())) {
        m_state = State::idle();
        emit stateChanged(m_state);
    }
    if (m_source) {
        m_source.reset();
        emit sourceChanged();
    }
    if (m_sourceURL) {
        m_sourceURL.reset();
        emit sourceURLChanged();
    }
}

void LyricsService::observePlayback(NowPlayingService* nowPlaying)
{
    if (m_playback || !nowPlaying)
        return;
    // Forgetting the last mark lets the current item through even when it equals the one seen
    // before observing stopped.
    m_lastPlayback.reset();
    m_playback = connect(nowPlaying, &NowPlayingService::itemChanged, this, &LyricsService::receivePlayback);
    // The signal reports later changes only, so the present item is handed over here.
    receivePlayback(nowPlaying->item());
}

void LyricsService::stopObservingPlayback()
{
    disconnect(m_playback);
    m_playback = {};
}

void LyricsService::receivePlayback(const std::optional<PlayingItem>& item)
{
    // Only a change of key or playing flag gets through; elapsed-time updates do not.
    const PlaybackMark mark{Query::from(item), item ? item->playing : std::nullopt};
    // Before the first value there is no mark at all, so even an absent item passes once and
    // clears.
    if (m_lastPlayback == mark)
        return;
    m_lastPlayback = mark;
    m_track = item;
    ++m_trackChanges;

    if (item && lyricsItemIsAdvertisement(*item)) {
        clear();
        return;
    }
    if (!mark.key) {
        clear();
        return;
    }
    if (item->isPlaying()) {
        load(item, false);
        return;
    }
    // A paused track keeps its lyrics; a paused item of another track clears them.
    if (m_currentKey != mark.key)
        clear();
}

std::optional<QString> LyricsService::importFile(const QString& path, const Query& query)
{
    if (!m_options.local)
        return QString();
    LyricsLocalStore::Imported imported = m_options.local->importFile(path, query);
    if (!imported.result)
        return imported.error;
    // load looks in the cache before the store, so an older cached answer would hide the imported
    // file.
    forget(query);
    if (m_currentKey == query) {
        // Keeps a running lookup or waiting retry from replacing the imported lyrics. An import
        // for another track leaves the display alone.
        m_generation = QUuid::createUuid();
        cancelJobs();
        publish(*imported.result);
    }
    return std::nullopt;
}

std::optional<QString> LyricsService::removeLocal(const std::optional<PlayingItem>& item)
{
    const std::optional<Query> key = Query::from(item);
    // Without a key there is nothing to remove, which counts as success.
    if (!key)
        return std::nullopt;
    if (m_options.local) {
        if (std::optional<QString> error = m_options.local->remove(*key))
            return error;
    }
    m_generation = QUuid::createUuid();
    // Needed before load, which returns early while a lookup for the same key runs, even when
    // forced.
    cancelJobs();
    // Forced, because the source still shown may be the imported one, and load would otherwise
    // keep it.
    load(item, true);
    return std::nullopt;
}

} // namespace pierlane
