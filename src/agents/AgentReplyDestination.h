#pragma once

// Where a reply typed in the agent views goes: one listed agent session.

#include "agents/AgentActivityModel.h"
#include "agents/TokenUsageProvider.h"

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

struct AgentReplyDestination {
    QString activityID; // the session's row id; "t3:" and the thread id for an agent host thread
    TokenUsageProvider provider = TokenUsageProvider::codex;
    std::optional<QString> sessionID{};
    std::optional<QString> agentID{}; // set for a sub-agent row only

    // The session's row id, provider, session and agent identifiers as they stand.
    static AgentReplyDestination of(const AgentActivitySession& session);

    friend bool operator==(const AgentReplyDestination&, const AgentReplyDestination&) = default;
};

// Combines, in order, the row id, the provider's raw value, and for each
// optional identifier a presence marker (0 absent, 1 present) followed by the
// text when present: an absent and an empty identifier hash apart.
size_t qHash(const AgentReplyDestination& destination, size_t seed = 0) noexcept;

} // namespace pierlane

template <> struct std::hash<pierlane::AgentReplyDestination> {
    size_t operator()(const pierlane::AgentReplyDestination& destination) const noexcept
    {
        return pierlane::qHash(destination, 0);
    }
};
