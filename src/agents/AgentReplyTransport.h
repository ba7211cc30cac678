#pragma once

// What delivers a reply to one destination. The agent host connector
// implements it for host threads; sessions read from the agents' own logs
// have none.

#include "agents/AgentReplyDestination.h"

#include <QString>

#include <functional>

namespace pierlane {

// How one delivery ended.
enum class AgentReplyDelivery {
    accepted, // delivered, and the receiver took the reply
    refused,  // delivered, and the receiver answered with a refusal
    failed,   // delivery failed or could not be confirmed: the reply may or may not have arrived
};

class AgentReplyTransport {
public:
    virtual ~AgentReplyTransport() = default;

    // True when this transport can deliver to `destination` now: it is the
    // destination the transport was made for, it maps to a host thread, and
    // the transport's connection still exists and is up.
    virtual bool canSend(const AgentReplyDestination& destination) const = 0;

    // Delivers `text` as given. `done` is called exactly once, on the main
    // thread, with the outcome; it may be called before send() returns.
    virtual void send(const QString& text, const AgentReplyDestination& destination,
                      std::function<void(AgentReplyDelivery)> done) = 0;
};

} // namespace pierlane
