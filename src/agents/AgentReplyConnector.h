#pragma once

// The connection to the local agent host as the reply service sees it: up or
// not, a transport for a destination it can reach, and the one restore of a
// saved pairing. The agent host connector implements it.

#include "agents/AgentReplyDestination.h"
#include "agents/AgentReplyTransport.h"

#include <QObject>

#include <memory>

namespace pierlane {

class AgentReplyConnector : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isConnected() const = 0;

    // A new transport to `destination` over this connection, holding the
    // connection weakly; null when the destination maps to no host thread.
    virtual std::shared_ptr<AgentReplyTransport> transport(const AgentReplyDestination& destination) = 0;

    // Restores a saved connection, if there is one. Returns at once; the
    // outcome is published through stateChanged().
    virtual void restore() = 0;

signals:
    // The connection state changed (connecting, connected, failed, ...).
    void stateChanged();
};

} // namespace pierlane
