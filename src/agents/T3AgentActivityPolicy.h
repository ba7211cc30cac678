#pragma once

#include "agents/AgentActivityModel.h"

#include <QDateTime>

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

    // How long the threads of the last complete read stand in for a host
    // that cannot be read now: the stale interval of the agent views.
    static constexpr double keptThreadsSeconds = 300;

    // A host read that did not complete (`incomplete`: the host held its
    // lock, the read ran over budget or failed) with the threads of the last
    // complete read `last` that it lacks, each as it was last read and
    // checked at `now`, so that the threads stay listed in their places,
    // selected, counted and dated (a wait keeps its start) instead of
    // vanishing or turning unknown while the host holds its database for a
    // moment. Nothing is kept once `last` is more than 300 s older than
    // `now`. The snapshot still counts the host among the unavailable
    // sources, so the list says some sessions could not be read.
    static AgentActivitySnapshot keepLastThreads(AgentActivitySnapshot incomplete, const AgentActivitySnapshot& last,
                                                 const QDateTime& now);
};

} // namespace pierlane
