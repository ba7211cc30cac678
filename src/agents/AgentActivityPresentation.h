#pragma once

// The rules every surface that shows agent sessions follows: which sessions
// are listed and in which order, how a wait without a logged start keeps its
// date from one poll to the next, the short label of how long a session has
// waited, and the name a session is shown under.

#include "agents/AgentActivityModel.h"
#include "agents/TokenUsageProvider.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

class AgentActivityPresentation {
public:
    AgentActivityPresentation() = delete;

    // The sessions of `snapshot` to list, in display order: those of
    // `provider` (both agents when absent), only the running and waiting
    // ones when `activeOnly`. Waiting first, then running, error, finished
    // and the rest; within a rank the latest event first, then by id. Judged
    // at the snapshot's check time, or now when it has none.
    static std::vector<AgentActivitySession> sessions(const AgentActivitySnapshot& snapshot,
                                                      std::optional<TokenUsageProvider> provider, bool activeOnly);

    // `snapshot` with every wait that has no logged start dated: from the
    // same session in `previous` while it was already waiting there, else
    // from this snapshot's check time, marked as observed.
    static AgentActivitySnapshot reconcile(const AgentActivitySnapshot& snapshot,
                                           const AgentActivitySnapshot& previous);

    // How long the session has waited at `now` ("42s", "5m 3s", "2h 1m",
    // with a leading "≥" for an observed start); none unless it is shown
    // waiting, its source was read and the wait began no later than `now`.
    static std::optional<QString> waitingLabel(const AgentActivitySession& session, const QDateTime& now);

    // The project's name (or "Agent"), then " · " and the first six
    // characters of the sub-agent's or else the session's identifier.
    static QString name(const AgentActivitySession& session);
};

} // namespace pierlane
