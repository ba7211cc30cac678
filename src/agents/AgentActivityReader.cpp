/*
 * Polls a bounded set of session logs and merges their rows into one sorted snapshot without
 * repeated sessions. A poll refreshes the discovered list when it is due, picks the logs, drops
 * state kept for others, reads each log through its tail reader, then sorts and removes
 * duplicates. The readers and last good rows live in maps keyed by source and are changed without
 * a lock, so polls of one reader must not overlap. The worker class queues polls on a
 * SerialWorker, or runs one directly on the calling thread.
 */
#include "agents/AgentActivityReader.h"

#include "agents/TokenUsageDiscovery.h"
#include "foundation/SerialWorker.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace pierlane {

namespace {

// A null flag means the poll cannot be cancelled. Relaxed order is enough, since the flag only
// asks for a stop and no other data is read on the strength of it.
bool isCancelled(const std::atomic<bool>* cancelled)
{
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// The key of one agent session: the provider's word, its session and its
// sub-agent, or "main" for the main agent.
QString sessionKey(const AgentActivitySession& row)
{
    // The provider is part of the key, so equal session identifiers from the two agents do not
    // collide. sessionID must be present, which the caller checks first.
    const QString word = row.provider == TokenUsageProvider::claude ? QStringLiteral("claude")
                                                                    : QStringLiteral("codex");
    return word + QLatin1Char(':') + *row.sessionID + QLatin1Char(':') + row.agentID.value_or(QStringLiteral("main"));
}

} // namespace

AgentActivityReader::AgentActivityReader(qint64 maximumSessions, double discoveryInterval, Discover discover,
                                         Environment environment)
    : m_discover(std::move(discover))
    , m_maximumSessions(maximumSessions)
    , m_discoveryInterval(discoveryInterval)
    , m_environment(std::move(environment))
{
    // Empty functions are replaced here, so poll() can call the clock and the discovery without
    // testing them. The volume check must be filled in before the default discovery, which takes a
    // copy of it.
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.isLocalVolume)
        m_environment.isLocalVolume = &tokenUsageVolumes::isLocal;
    if (!m_discover)
        m_discover = standardDiscovery(QDir::homePath(), TokenUsageDiscovery::processEnvironment(),
                                       m_environment.isLocalVolume);
}

AgentActivityReader::~AgentActivityReader() = default;

AgentActivityReader::Discover AgentActivityReader::standardDiscovery(const QString& home,
                                                                     const QHash<QString, QString>& environment,
                                                                     TokenUsageLocalVolumeCheck isLocalVolume)
{
    // Captures by value, because the returned function outlives the arguments of this call.
    return [home, environment, isLocalVolume](const std::atomic<bool>* cancelled) -> DiscoveryResult {
        const TokenUsageDiscovery discovery(home, environment, discoveryFilesPerProvider, discoveryEntries,
                                            isLocalVolume);
        if (std::optional<TokenUsageDiscoveryResult> result = discovery.scan(cancelled))
            return std::move(*result);
        // A scan without a result is reported as a cancellation, not as an empty list of logs.
        return AgentActivityPollFailure::cancellation();
    };
}

const AgentActivityLogReader* AgentActivityReader::tailReader(const TokenUsageSource& source) const
{
    // Looks up with find, since operator[] would add an empty entry. The map keeps ownership: the
    // pointer is good only until a poll drops this source.
    const auto found = m_readers.find(source);
    return found == m_readers.end() ? nullptr : found->second.get();
}

AgentActivitySession AgentActivityReader::placeholder(const TokenUsageSource& source)
{
    // Has no event time and no session identifier, so it sorts after dated rows and is never
    // merged with another. The caller sets the unavailable mark.
    AgentActivitySession row;
    row.id = AgentActivityLogReader::id(source);
    row.provider = source.provider;
    row.status = AgentActivityStatus::unknown;
    return row;
}

AgentActivitySnapshotResult AgentActivityReader::poll(const std::atomic<bool>* cancelled)
{
    const AgentActivityPollFailure cancellation = AgentActivityPollFailure::cancellation();
    if (isCancelled(cancelled))
        return cancellation;
    // Read once, so the discovery's age, the snapshot and the rows of unreadable logs share one
    // time.
    const QDateTime now = m_environment.now();

    // Discovery, at most once per interval; a failed one is tried again at
    // the next poll.
    if (!m_lastDiscovery || double(m_lastDiscovery->msecsTo(now)) / 1000.0 >= m_discoveryInterval) {
        DiscoveryResult discovered = m_discover(cancelled);
        if (auto* failure = std::get_if<AgentActivityPollFailure>(&discovered))
            return *failure;
        if (isCancelled(cancelled))
            return cancellation;
        // Replaced only after the failure and cancellation checks, so a discovery that fails or is
        // cancelled leaves the former list and its time untouched.
        m_discovery = std::move(std::get<TokenUsageDiscoveryResult>(discovered));
        m_lastDiscovery = now;
    }

    // The logs to read: the first distinct ones of the first discovered.
    std::vector<TokenUsageSource> chosen;
    std::unordered_set<TokenUsageSource, SourceHash> met;
    // With 40 discovered logs and a maximum of 16, the first 32 are looked at and at most 16
    // distinct ones are taken.
    const qsizetype considered = std::min<qsizetype>(consideredSources, qsizetype(m_discovery.sources.size()));
    for (qsizetype i = 0; i < considered; ++i) {
        const TokenUsageSource& source = m_discovery.sources[size_t(i)];
        if (met.contains(source))
            continue;
        if (qint64(chosen.size()) >= m_maximumSessions)
            break;
        // Holds only chosen sources, because the cleanup below uses it to decide which state to
        // keep.
        met.insert(source);
        chosen.push_back(source);
    }
    // Bounds both maps to the chosen logs. A log that drops out and later returns starts with a
    // new tail reader and no remembered row.
    std::erase_if(m_readers, [&](const auto& entry) { return !met.contains(entry.first); });
    std::erase_if(m_previous, [&](const auto& entry) { return !met.contains(entry.first); });

    AgentActivitySnapshot snapshot;
    snapshot.checkedAt = now;
    snapshot.discoveryLimited =
        !m_discovery.limitedProviders.isEmpty() || chosen.size() < m_discovery.sources.size();
    // Starts with the providers discovery could not reach; each log that fails below adds one
    // more.
    snapshot.unavailableSources = qint64(m_discovery.unavailableProviders.size());

    for (const TokenUsageSource& source : chosen) {
        if (isCancelled(cancelled))
            return cancellation;
        // A source met for the first time gets an empty slot here, filled just below; later polls
        // find the same reader and go on from its position.
        std::unique_ptr<AgentActivityLogReader>& tail = m_readers[source];
        if (!tail) {
            tail = std::make_unique<AgentActivityLogReader>(
                source, tailByteBudget, tailInitialBytes,
                AgentActivityLogReader::Environment{m_environment.now, m_environment.isLocalVolume});
        }
        AgentActivitySessionResult result = tail->poll(cancelled);
        if (auto* row = std::get_if<AgentActivitySession>(&result)) {
            if (isCancelled(cancelled))
                return cancellation;
            // The copy must be stored before the row is moved into the snapshot. Rows remembered
            // before a cancellation stay for the next poll, although this one returns no snapshot.
            m_previous[source] = *row;
            snapshot.sessions.push_back(std::move(*row));
            continue;
        }
        // A cancelled read ends the whole poll; any other failure affects only this log's row.
        if (std::get<AgentActivityPollFailure>(result).cancelled || isCancelled(cancelled))
            return cancellation;
        ++snapshot.unavailableSources;
        const auto previous = m_previous.find(source);
        // Works on a copy, so the unavailable mark and the new check time never reach the
        // remembered good row.
        AgentActivitySession row = previous != m_previous.end() ? previous->second : placeholder(source);
        row.sourceUnavailable = true;
        row.checkedAt = now;
        snapshot.sessions.push_back(std::move(row));
    }

    // Newest activity first, a row without a time last; ties by identity.
    std::stable_sort(snapshot.sessions.begin(), snapshot.sessions.end(),
                     [](const AgentActivitySession& a, const AgentActivitySession& b) {
                         // The smallest value stands for a missing time, which puts such rows last
                         // in this descending order.
                         const qint64 ta = a.lastEventAt ? a.lastEventAt->toMSecsSinceEpoch()
                                                         : std::numeric_limits<qint64>::min();
                         const qint64 tb = b.lastEventAt ? b.lastEventAt->toMSecsSinceEpoch()
                                                         : std::numeric_limits<qint64>::min();
                         if (ta != tb)
                             return ta > tb;
                         return a.id < b.id;
                     });
    // One row per agent session: the newest wins.
    QSet<QString> keys;
    // Depends on the sort above: the first row met for a key is the newest and stays. If two logs
    // give the same session at 10:05 and 10:01, the 10:01 row goes. `keys` is captured by
    // reference, so copies of the predicate share one set.
    std::erase_if(snapshot.sessions, [&](const AgentActivitySession& row) {
        // Without a session identifier there is nothing to compare, so such rows are all kept.
        if (!row.sessionID)
            return false;
        const QString key = sessionKey(row);
        if (keys.contains(key))
            return true;
        keys.insert(key);
        return false;
    });
    return snapshot;
}

AgentActivityReaderWorker::AgentActivityReaderWorker(qint64 maximumSessions, double discoveryInterval,
                                                     AgentActivityReader::Discover discover,
                                                     AgentActivityReader::Environment environment)
    : m_reader(std::make_shared<AgentActivityReader>(maximumSessions, discoveryInterval, std::move(discover),
                                                     std::move(environment)))
    , m_worker(std::make_unique<SerialWorker>())
{
    // Comes before any poll() can submit work.
    m_worker->begin();
}

AgentActivityReaderWorker::~AgentActivityReaderWorker()
{
    // Drops the polls not yet started and waits for the running one, which
    // holds the reader; nothing is delivered after this.
    m_worker.reset();
}

void AgentActivityReaderWorker::poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done)
{
    // The job holds its own reference to the reader and its own copy of the cancel flag, so both
    // outlive this call.
    std::shared_ptr<AgentActivityReader> reader = m_reader;
    m_worker->submit([reader, cancel] { return reader->poll(cancel.get()); },
                     [cancel, done = std::move(done)](AgentActivitySnapshotResult result) {
                         // The flag is checked again at delivery: a poll cancelled after it
                         // finished is dropped, and `done` is then not called at all. Callers must
                         // not count on an answer after cancelling.
                         if (!cancel || !cancel->load())
                             done(std::move(result));
                     });
}

// Blocks the calling thread and uses the same reader as poll(), without a lock, so call it only
// while no queued poll is running.
AgentActivitySnapshotResult AgentActivityReaderWorker::pollHere(const std::atomic<bool>* cancelled)
{
    return m_reader->poll(cancelled);
}

} // namespace pierlane
