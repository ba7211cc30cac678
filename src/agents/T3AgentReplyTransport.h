#pragma once

// How the agent views reach the agent host connector: made by the reply
// service for one selected host thread, it re-checks that its destination is
// still sendable and hands the reply to the connector, which it holds weakly.
// Every check that fails refuses with targetChanged.

#include "agents/AgentReplyTransport.h"
#include "agents/T3ReplyFailure.h"

#include <QPointer>

#include <functional>

namespace pierlane {

class T3ReplyConnector;

class T3AgentReplyTransport final : public AgentReplyTransport {
public:
    // A reply holds at most this many UTF-8 bytes.
    static constexpr qsizetype maximumTextBytes = 16'384;

    T3AgentReplyTransport(AgentReplyDestination destination, T3ReplyConnector* connector);

    const AgentReplyDestination& destination() const { return m_destination; }

    bool canSend(const AgentReplyDestination& destination) const override;
    void send(const QString& text, const AgentReplyDestination& destination,
              std::function<void(AgentReplyDelivery)> done) override;

    // The same, with the connector's answer as it is: whether the host
    // acknowledged the reply, or the failure.
    void deliver(const QString& text, const AgentReplyDestination& destination,
                 std::function<void(T3ReplyAnswer<bool>)> done);

    // How an answer reaches the reply service: accepted or refused by the
    // host's answer to the delivered reply; failed for every failure, which
    // the user sees as a delivery that could not be confirmed.
    static AgentReplyDelivery delivery(const T3ReplyAnswer<bool>& answer);

private:
    AgentReplyDestination m_destination;
    QPointer<T3ReplyConnector> m_connector;
};

} // namespace pierlane
