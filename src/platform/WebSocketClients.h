#pragma once

// Client WebSocket connections: how replies reach the local agent host. A
// connection lives on the thread that made it (it needs that thread's event
// loop) and calls its handlers there.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

namespace pierlane {

// The opening handshake of one connection. It never goes through a proxy.
struct WebSocketRequest {
    QUrl url;
    // Extra headers of the handshake, in order.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The handshake's own transfer time-out; 0: none.
    int transferTimeoutMilliseconds = 0;
    // The largest frame and message taken in: a frame header announcing
    // more closes the connection at once as "message too big" (1009).
    quint64 maximumFrameBytes = 0;
    quint64 maximumMessageBytes = 0;
};

class WebSocketConnection {
public:
    // The close codes the connection is closed with.
    static constexpr int closeNormal = 1000;
    static constexpr int closeGoingAway = 1001;

    // What the connection reports; an empty function is not called.
    struct Handlers {
        std::function<void()> connected;
        std::function<void(const QString& message)> textMessage;
        std::function<void(const QByteArray& message)> binaryMessage;
        // A failure of the connection, with the socket's own words.
        std::function<void(const QString& errorString)> failed;
        // The connection is closed, with the peer's close code and reason.
        std::function<void(int closeCode, const QString& closeReason)> disconnected;
    };

    virtual ~WebSocketConnection() = default;

    // Replaces the handlers; safe from within a handler.
    virtual void setHandlers(Handlers handlers) = 0;
    virtual void open(const WebSocketRequest& request) = 0;
    virtual void sendTextMessage(const QString& message) = 0;
    virtual bool isConnected() const = 0;
    // Starts the closing handshake with `code`.
    virtual void close(int code) = 0;
    // Drops the connection at once.
    virtual void abort() = 0;
};

class WebSocketClients {
public:
    virtual ~WebSocketClients() = default;

    // A new connection, not yet open, on the calling thread; null when none
    // can be made (errorString() says why).
    virtual std::unique_ptr<WebSocketConnection> connection() = 0;
    virtual QString errorString() const { return {}; }
};

} // namespace pierlane
