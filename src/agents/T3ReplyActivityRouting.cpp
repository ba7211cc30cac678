#include "agents/T3ReplyActivityRouting.h"

#include "agents/T3ReplyProtocol.h"

#include <algorithm>

namespace pierlane {

T3ReplyActivityRouting::T3ReplyActivityRouting(std::shared_ptr<AgentActivityReading> reader)
    : m_reader(std::move(reader))
{
}

T3ReplyRoutingResult T3ReplyActivityRouting::route(const AgentReplyDestination& destination,
                                                   const AgentActivitySnapshot& snapshot)
{
    const std::optional<QString> thread = T3ReplyProtocol::threadID(destination);
    if (!thread)
        return T3ReplyError::targetChanged;
    const auto matches = std::count_if(snapshot.sessions.begin(), snapshot.sessions.end(),
                                       [&](const AgentActivitySession& session) {
                                           return session.id == destination.activityID
                                               && session.provider == destination.provider
                                               && session.sessionID == destination.sessionID
                                               && session.agentID == destination.agentID
                                               && !session.sourceUnavailable;
                                       });
    // A database read only in part may hold the thread a second time in
    // what was not read.
    if (snapshot.unavailableSources != 0)
        return T3ReplyError::targetChanged;
    if (matches != 1)
        return T3ReplyError::targetChanged;
    return *thread;
}

void T3ReplyActivityRouting::verify(const AgentReplyDestination& destination, TokenUsageCancelFlag cancel,
                                    std::function<void(T3ReplyRoutingResult)> done)
{
    // A destination that names no host thread is refused without a read.
    if (!T3ReplyProtocol::threadID(destination)) {
        done(T3ReplyError::targetChanged);
        return;
    }
    if (!m_reader) {
        done(T3ReplyError::targetChanged);
        return;
    }
    // The answer may arrive after this routing is gone, so it holds nothing
    // of it: only the destination and the caller's flag.
    m_reader->poll(cancel, [destination, cancel, done = std::move(done)](AgentActivitySnapshotResult result) {
        if (const auto* failure = std::get_if<AgentActivityPollFailure>(&result)) {
            done(*failure);
            return;
        }
        // A check its caller stopped yields no thread, even when the reader
        // answers anyway.
        if (cancel && cancel->load()) {
            done(AgentActivityPollFailure::cancellation());
            return;
        }
        done(route(destination, std::get<AgentActivitySnapshot>(result)));
    });
}

} // namespace pierlane
