#include "agents/T3AgentReplyTransport.h"

#include "agents/T3ReplyConnector.h"
#include "agents/T3ReplyProtocol.h"

#include <utility>

namespace pierlane {

T3AgentReplyTransport::T3AgentReplyTransport(AgentReplyDestination destination, T3ReplyConnector* connector)
    : m_destination(std::move(destination))
    , m_connector(connector)
{
}

bool T3AgentReplyTransport::canSend(const AgentReplyDestination& destination) const
{
    return destination == m_destination && T3ReplyProtocol::threadID(destination).has_value() && m_connector &&
           m_connector->isConnected();
}

void T3AgentReplyTransport::deliver(const QString& text, const AgentReplyDestination& destination,
                                    std::function<void(T3ReplyAnswer<bool>)> done)
{
    const T3ReplyFailure targetChanged{T3ReplyError::targetChanged, {}};
    if (!canSend(destination))
        return done(targetChanged);
    T3ReplyConnector* connector = m_connector.data();
    if (!connector)
        return done(targetChanged);
    if (text.trimmed().isEmpty() || text.toUtf8().size() > maximumTextBytes)
        return done(targetChanged);
    connector->send(text, destination, std::move(done));
}

void T3AgentReplyTransport::send(const QString& text, const AgentReplyDestination& destination,
                                 std::function<void(AgentReplyDelivery)> done)
{
    deliver(text, destination, [done = std::move(done)](T3ReplyAnswer<bool> answer) { done(delivery(answer)); });
}

AgentReplyDelivery T3AgentReplyTransport::delivery(const T3ReplyAnswer<bool>& answer)
{
    // Only a delivered reply the host answered with a "no" is a refusal.
    // Every failure (a check that stopped the reply before it left, a lost
    // connection, an error the host's protocol reported) reaches the user as
    // a delivery that could not be confirmed.
    if (const bool* acknowledged = std::get_if<bool>(&answer))
        return *acknowledged ? AgentReplyDelivery::accepted : AgentReplyDelivery::refused;
    return AgentReplyDelivery::failed;
}

} // namespace pierlane
