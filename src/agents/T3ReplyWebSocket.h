#pragma once

// Delivers one reply command to the local agent host over a WebSocket on
// its loopback endpoint ("ws://127.0.0.1:3773/ws?orchestrationProtocol=2")
// and waits, for a bounded time and a bounded number of messages, for the
// host's verdict on it. Each dispatch opens its own connection, sends exactly
// one text message and closes the connection again; nothing stays open
// between replies.

#include "agents/T3ReplyDispatching.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/TokenUsageClock.h"
#include "platform/WebSocketClients.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace pierlane {

class T3ReplyWebSocket final : public QObject, public T3ReplyDispatching {
    Q_OBJECT

public:
    // The limits of one dispatch.
    struct Limits {
        // From just after the connection is opened to the verdict, on the
        // boot clock (it keeps counting through a system sleep).
        double watchdogSeconds = 15;
        // Messages without a verdict on the request before giving up.
        int messages = 32;
        // The largest message the socket takes in.
        qsizetype messageBytes = 65536;
        // The handshake request's own transfer time-out.
        int requestTimeoutMilliseconds = 60000;
    };

    // Whether the socket listening on the endpoint's port belongs to this
    // user. Another user can take the port while the host is down; the
    // token must never reach them.
    using ListenerCheck = std::function<bool(const T3ReplyEndpoint& endpoint)>;

    // Each connection is made by `sockets`, on this object's thread; where
    // none can be made the dispatch fails as a transport failure saying so.
    // The watchdog sleeps on `clock`; `listenerIsOurs` is asked before each
    // connection is opened, and a "no" fails the dispatch with
    // T3ReplyError::incompatibleHost without opening it.
    T3ReplyWebSocket(std::shared_ptr<WebSocketClients> sockets, std::shared_ptr<TokenUsageClock> clock,
                     ListenerCheck listenerIsOurs, QObject* parent = nullptr);
    T3ReplyWebSocket(std::shared_ptr<WebSocketClients> sockets, std::shared_ptr<TokenUsageClock> clock,
                     ListenerCheck listenerIsOurs, Limits limits, QObject* parent = nullptr);
    ~T3ReplyWebSocket() override;

    const Limits& limits() const { return m_limits; }

    // The endpoint's scheme "http" replaced by "ws", the path "/ws" and the
    // one query item orchestrationProtocol=2.
    static QUrl url(const T3ReplyEndpoint& endpoint);

    Cancel dispatch(const QByteArray& command, const QString& requestID, const T3ReplyCredential& credential,
                    Done done) override;

private:
    std::shared_ptr<WebSocketClients> m_sockets;
    std::shared_ptr<TokenUsageClock> m_clock;
    ListenerCheck m_listenerIsOurs;
    Limits m_limits;
};

} // namespace pierlane
