#pragma once

// The agent host connector's check of a destination just before a reply goes
// out: it still names exactly one live host thread, whose identifier comes
// back. Replaceable, so that the connector runs in tests without a database.

#include "agents/AgentActivityReading.h"
#include "agents/AgentReplyDestination.h"
#include "agents/T3ReplyError.h"

#include <QString>

#include <functional>
#include <variant>

namespace pierlane {

// The host thread identifier; the refusal (targetChanged); or the reader's
// own failure (a cancellation, a database that could not be examined),
// passed on unchanged.
using T3ReplyRoutingResult = std::variant<QString, T3ReplyError, AgentActivityPollFailure>;

class T3ReplyRouting {
public:
    virtual ~T3ReplyRouting() = default;

    // Called on the main thread; `done` is called at most once, on the main
    // thread, possibly before verify() returns. Once `cancel` is raised the
    // answer is a cancellation or never comes, and a routing destroyed with a
    // check pending may never answer it.
    virtual void verify(const AgentReplyDestination& destination, TokenUsageCancelFlag cancel,
                        std::function<void(T3ReplyRoutingResult)> done) = 0;
};

} // namespace pierlane
