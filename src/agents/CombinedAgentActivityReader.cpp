/*
 * Polls two readers one after the other and joins their answers into one result. The constructor
 * settles the route for good: with a worker, pollHere() runs both reads in one job; without one,
 * poll() chains to pollHost() through callbacks. Both routes end in join(), which alone uses and
 * updates the host's last complete read. A logs failure ends the poll before the host is asked and
 * leaves that kept read as it was.
 */
#include "agents/CombinedAgentActivityReader.h"

#include "agents/AgentActivityReader.h"
#include "agents/T3AgentActivityPolicy.h"
#include "agents/T3AgentActivityReader.h"
#include "foundation/SerialWorker.h"

namespace pierlane {

namespace {

bool raised(const TokenUsageCancelFlag& cancel)
{
    // A null flag means the poll cannot be cancelled.
    return cancel && cancel->load();
}

} // namespace

CombinedAgentActivityReader::CombinedAgentActivityReader(std::unique_ptr<AgentActivityReading> logs,
                                                         std::unique_ptr<AgentActivityReading> host)
    : m_logs(std::move(logs))
    , m_host(std::move(host))
{
    // The members are set before this body runs, so both readers can already be asked; neither may
    // be null.
    if (pollsHere()) {
        m_worker = std::make_unique<SerialWorker>();
        m_worker->begin();
    }
}

CombinedAgentActivityReader::~CombinedAgentActivityReader()
{
    // Drops the polls not yet started and waits for the running one, which
    // uses both readers; nothing is delivered after this.
    m_worker.reset();
}

bool CombinedAgentActivityReader::pollsHere() const
{
    return m_logs->pollsHere() && m_host->pollsHere();
}

AgentActivitySnapshotResult CombinedAgentActivityReader::pollHere(const std::atomic<bool>* cancelled)
{
    AgentActivitySnapshotResult logs = m_logs->pollHere(cancelled);
    if (const auto* failure = std::get_if<AgentActivityPollFailure>(&logs))
        return *failure;
    // Catches a flag raised during the logs read, before a host read that may wait on a locked
    // database.
    if (cancelled && cancelled->load())
        return AgentActivityPollFailure::cancellation();
    AgentActivitySnapshotResult host = m_host->pollHere(cancelled);
    return join(std::get<AgentActivitySnapshot>(std::move(logs)), std::move(host));
}

std::unique_ptr<CombinedAgentActivityReader>
CombinedAgentActivityReader::forHome(const QString& home, const QHash<QString, QString>& environment,
                                     std::shared_ptr<ReadOnlyDatabases> databases)
{
    auto logs = std::make_unique<AgentActivityReaderWorker>(AgentActivityReader::standardMaximumSessions,
                                                            AgentActivityReader::standardDiscoveryInterval,
                                                            AgentActivityReader::standardDiscovery(home, environment));
    auto host =
        std::make_unique<T3AgentActivityReader>(std::move(databases), T3AgentActivityReader::databasePath(home));
    return std::make_unique<CombinedAgentActivityReader>(std::move(logs), std::move(host));
}

void CombinedAgentActivityReader::poll(TokenUsageCancelFlag cancel,
                                       std::function<void(AgentActivitySnapshotResult)> done)
{
    if (m_worker) {
        // The worker goes first when this reader goes: `this` outlives the job.
        m_worker->submit([this, cancel] { return pollHere(cancel.get()); },
                         [cancel, done = std::move(done)](AgentActivitySnapshotResult result) {
                             // A poll cancelled by the time of the hand-off gets no call of `done`
                             // on this route, while the chained route below can answer with a
                             // cancellation. A caller must not wait for an answer after raising
                             // the flag.
                             if (!raised(cancel))
                                 done(std::move(result));
                         });
        return;
    }
    // Both readers belong to this one, and a reader destroyed with polls
    // pending answers none of them: `this` outlives every answer.
    m_logs->poll(cancel, [this, cancel, done = std::move(done)](AgentActivitySnapshotResult logs) mutable {
        if (const auto* failure = std::get_if<AgentActivityPollFailure>(&logs)) {
            done(*failure);
            return;
        }
        if (raised(cancel)) {
            done(AgentActivityPollFailure::cancellation());
            return;
        }
        // `done` is moved only here, after the early returns that still call it, which is why the
        // lambda is mutable.
        pollHost(cancel, std::get<AgentActivitySnapshot>(std::move(logs)), std::move(done));
    });
}

void CombinedAgentActivityReader::pollHost(const TokenUsageCancelFlag& cancel, AgentActivitySnapshot logs,
                                           std::function<void(AgentActivitySnapshotResult)> done)
{
    m_host->poll(cancel, [this, logs = std::move(logs), done = std::move(done)](AgentActivitySnapshotResult host) mutable {
        done(join(std::move(logs), std::move(host)));
    });
}

AgentActivitySnapshotResult CombinedAgentActivityReader::join(AgentActivitySnapshot logs,
                                                              AgentActivitySnapshotResult host)
{
    AgentActivitySnapshot threads;
    if (const auto* failure = std::get_if<AgentActivityPollFailure>(&host)) {
        if (failure->cancelled)
            return AgentActivityPollFailure::cancellation();
        // The host could not be read: it counts as unavailable, the log
        // sessions stand.
        threads.unavailableSources = 1;
    } else {
        threads = std::get<AgentActivitySnapshot>(std::move(host));
    }
    if (threads.unavailableSources == 0) {
        // An empty but complete read is stored too, so threads gone from the host do not come
        // back. Kept rows are never stored, so their age runs from the real read: after one at 0
        // s, failures at 100 s and 200 s still show its threads, one at 301 s does not.
        m_lastHost = threads;
    } else {
        // Kept rows take the logs' check time, the one the merged snapshot carries; the clock
        // serves only when the logs have none.
        const QDateTime now = logs.checkedAt ? *logs.checkedAt : QDateTime::currentDateTimeUtc();
        threads = T3AgentActivityPolicy::keepLastThreads(std::move(threads), m_lastHost, now);
    }
    return T3AgentActivityPolicy::merge(logs, threads);
}

} // namespace pierlane
