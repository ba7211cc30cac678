/*
 * Builds a reply destination from a session's identifying fields and hashes all four of them.
 */
#include "agents/AgentReplyDestination.h"

namespace pierlane {

AgentReplyDestination AgentReplyDestination::of(const AgentActivitySession& session)
{
    return {session.id, session.provider, session.sessionID, session.agentID};
}

size_t qHash(const AgentReplyDestination& destination, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, destination.activityID);
    seed = combine(seed, rawValue(destination.provider));
    for (const std::optional<QString>* field : {&destination.sessionID, &destination.agentID}) {
        // The 1 or 0 mixed in first separates an absent identifier from an empty one.
        seed = combine(seed, field->has_value() ? 1 : 0);
        if (field->has_value())
            seed = combine(seed, **field);
    }
    return seed;
}

} // namespace pierlane
