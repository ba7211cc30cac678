#pragma once

// How agent activity is read: one poll over every source, which blocks while
// it reads and is run one at a time on a worker thread, never on the main
// thread. It answers with a snapshot or with why there is none.

#include "agents/AgentActivityModel.h"

#include <atomic>
#include <optional>
#include <variant>

namespace pierlane {

// Why a poll returned no snapshot.
struct AgentActivityPollFailure {
    // The poll was asked to stop before it finished.
    bool cancelled = false;
    // The read's own failure; absent for any other failure, which is
    // reported as the logs being unavailable.
    std::optional<AgentActivityReadError> error{};

    static AgentActivityPollFailure cancellation() { return {true, std::nullopt}; }
    static AgentActivityPollFailure read(AgentActivityReadError error) { return {false, error}; }
    static AgentActivityPollFailure other() { return {false, std::nullopt}; }

    friend bool operator==(const AgentActivityPollFailure&, const AgentActivityPollFailure&) = default;
};

using AgentActivityPollResult = std::variant<AgentActivitySnapshot, AgentActivityPollFailure>;

class AgentActivityReading {
public:
    virtual ~AgentActivityReading() = default;
    // One poll. `cancelled` (may be null) is raised by the caller from another
    // thread to stop it early; a poll that sees it raised answers with a
    // cancellation. Callers issue one poll at a time.
    virtual AgentActivityPollResult poll(const std::atomic<bool>* cancelled) = 0;
};

} // namespace pierlane
