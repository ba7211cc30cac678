#pragma once

// The routing over the host's own thread list: each check reads the host
// database afresh (never the agent list on screen), so a thread the host
// deleted a moment ago, a thread listed twice, or a database that is busy or
// damaged right now stops the reply with targetChanged.

#include "agents/AgentActivityReading.h"
#include "agents/T3ReplyRouting.h"

#include <memory>

namespace pierlane {

class T3ReplyActivityRouting final : public T3ReplyRouting {
public:
    // `reader` reads the host database (a T3AgentActivityReader of the
    // routing's own, apart from the one that feeds the agent list).
    explicit T3ReplyActivityRouting(std::shared_ptr<AgentActivityReading> reader);

    const std::shared_ptr<AgentActivityReading>& reader() const { return m_reader; }

    void verify(const AgentReplyDestination& destination, TokenUsageCancelFlag cancel,
                std::function<void(T3ReplyRoutingResult)> done) override;

    // The verdict on one snapshot: the thread identifier when `destination`
    // is a host thread that the snapshot lists exactly once, readable, with
    // nothing of the database left unread; targetChanged otherwise.
    static T3ReplyRoutingResult route(const AgentReplyDestination& destination, const AgentActivitySnapshot& snapshot);

private:
    std::shared_ptr<AgentActivityReading> m_reader;
};

} // namespace pierlane
