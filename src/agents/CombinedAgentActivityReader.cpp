#include "agents/CombinedAgentActivityReader.h"

#include "agents/T3AgentActivityPolicy.h"

namespace pierlane {

CombinedAgentActivityReader::CombinedAgentActivityReader(std::unique_ptr<AgentActivityReading> logs,
                                                         std::unique_ptr<AgentActivityReading> host)
    : m_logs(std::move(logs))
    , m_host(std::move(host))
{
}

AgentActivityPollResult CombinedAgentActivityReader::poll(const std::atomic<bool>* cancelled)
{
    const std::lock_guard lock(m_polling);
    AgentActivityPollResult logs = m_logs->poll(cancelled);
    if (std::holds_alternative<AgentActivityPollFailure>(logs))
        return logs;
    if (cancelled && cancelled->load())
        return AgentActivityPollFailure::cancellation();
    const AgentActivitySnapshot& logSnapshot = std::get<AgentActivitySnapshot>(logs);
    const AgentActivityPollResult host = m_host->poll(cancelled);
    if (const auto* failure = std::get_if<AgentActivityPollFailure>(&host)) {
        if (failure->cancelled)
            return AgentActivityPollFailure::cancellation();
        // The host could not be read: its threads are missing this time, the
        // log sessions are not.
        AgentActivitySnapshot unavailableHost;
        unavailableHost.unavailableSources = 1;
        return T3AgentActivityPolicy::merge(logSnapshot, unavailableHost);
    }
    return T3AgentActivityPolicy::merge(logSnapshot, std::get<AgentActivitySnapshot>(host));
}

} // namespace pierlane
