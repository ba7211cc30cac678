#pragma once

#include "agents/AgentActivityReading.h"

#include <memory>
#include <mutex>

namespace pierlane {

// Reads the agent sessions from their logs and merges in the agent host's
// threads, one poll at a time: the logs first, then the host. A failure of
// the logs is the poll's failure; a failure of the host only costs its
// threads and counts as one unavailable source.
class CombinedAgentActivityReader final : public AgentActivityReading {
public:
    // `logs`: the reader of the agents' session logs; `host`: the reader of
    // the agent host's threads.
    CombinedAgentActivityReader(std::unique_ptr<AgentActivityReading> logs, std::unique_ptr<AgentActivityReading> host);

    AgentActivityPollResult poll(const std::atomic<bool>* cancelled) override;

private:
    std::mutex m_polling; // one poll at a time, whoever asks
    std::unique_ptr<AgentActivityReading> m_logs;
    std::unique_ptr<AgentActivityReading> m_host;
};

} // namespace pierlane
