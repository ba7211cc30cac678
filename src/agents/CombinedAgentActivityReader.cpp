#include "agents/CombinedAgentActivityReader.h"

#include "agents/T3AgentActivityPolicy.h"

namespace pierlane {

namespace {

bool raised(const TokenUsageCancelFlag& cancel)
{
    return cancel && cancel->load();
}

} // namespace

CombinedAgentActivityReader::CombinedAgentActivityReader(std::unique_ptr<AgentActivityReading> logs,
                                                         std::unique_ptr<AgentActivityReading> host)
    : m_logs(std::move(logs))
    , m_host(std::move(host))
{
}

void CombinedAgentActivityReader::poll(TokenUsageCancelFlag cancel,
                                       std::function<void(AgentActivitySnapshotResult)> done)
{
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
        pollHost(cancel, std::get<AgentActivitySnapshot>(std::move(logs)), std::move(done));
    });
}

void CombinedAgentActivityReader::pollHost(const TokenUsageCancelFlag& cancel, AgentActivitySnapshot logs,
                                           std::function<void(AgentActivitySnapshotResult)> done)
{
    m_host->poll(cancel, [logs = std::move(logs), done = std::move(done)](AgentActivitySnapshotResult host) {
        if (const auto* failure = std::get_if<AgentActivityPollFailure>(&host)) {
            if (failure->cancelled) {
                done(AgentActivityPollFailure::cancellation());
                return;
            }
            // The host could not be read: its threads are missing this time,
            // the log sessions are not.
            AgentActivitySnapshot unavailableHost;
            unavailableHost.unavailableSources = 1;
            done(T3AgentActivityPolicy::merge(logs, unavailableHost));
            return;
        }
        done(T3AgentActivityPolicy::merge(logs, std::get<AgentActivitySnapshot>(host)));
    });
}

} // namespace pierlane
