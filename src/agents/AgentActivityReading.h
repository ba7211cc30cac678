#pragma once

// How agent activity is read: a reader polls on a worker of its own and
// answers on the caller's thread with the sessions of one poll or a failure.

#include "agents/AgentActivityModel.h"
#include "agents/TokenUsageReading.h"

#include <atomic>
#include <functional>
#include <optional>
#include <variant>

namespace pierlane {

// Why a poll gave no answer.
struct AgentActivityPollFailure {
    bool cancelled = false;
    // The log reader's failure; absent for any other failure.
    std::optional<AgentActivityReadError> error{};

    static AgentActivityPollFailure cancellation() { return {true, std::nullopt}; }
    static AgentActivityPollFailure read(AgentActivityReadError error) { return {false, error}; }

    friend bool operator==(const AgentActivityPollFailure&, const AgentActivityPollFailure&) = default;
};

using AgentActivitySessionResult = std::variant<AgentActivitySession, AgentActivityPollFailure>;
using AgentActivitySnapshotResult = std::variant<AgentActivitySnapshot, AgentActivityPollFailure>;

class AgentActivityReading {
public:
    virtual ~AgentActivityReading() = default;
    // One poll, run one at a time on the reader's worker. `done` is called on
    // the thread that owns the reader; once `cancel` is raised it may instead
    // never be called. A reader destroyed with polls pending calls none of them.
    virtual void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) = 0;

    // Whether pollHere() may stand in for poll(): a reader that joins other
    // readers then runs all their polls in one job on its own worker, so one
    // poll wakes one worker and answers in one hand-off, instead of one of
    // each per reader. A reader is polled one way only, never both.
    virtual bool pollsHere() const { return false; }
    // The same poll, blocking, on the calling thread (only where pollsHere()).
    virtual AgentActivitySnapshotResult pollHere(const std::atomic<bool>* cancelled)
    {
        (void)cancelled;
        return AgentActivityPollFailure{};
    }
};

} // namespace pierlane
