#pragma once

#include "agents/AgentActivityModel.h"

namespace pierlane {

// How the agent host's threads join the sessions read from the agents' logs.
class T3AgentActivityPolicy {
public:
    T3AgentActivityPolicy() = delete;

    // The most rows a combined snapshot lists.
    static constexpr size_t maximumSessions = 32;

    // The host's rows first, then the log rows that no host row stands for
    // (a main-agent row of the same provider and session identifier), cut
    // to 32; the logs' check time; limited when either side was or the cut
    // dropped rows; the unavailable sources of both sides added up.
    static AgentActivitySnapshot merge(const AgentActivitySnapshot& logs, const AgentActivitySnapshot& t3);
};

} // namespace pierlane
