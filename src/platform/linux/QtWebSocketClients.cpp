/*
 * Wraps one QWebSocket per connection and turns its signals into calls of the caller's handlers. A
 * caller sets the handlers, then opens; open() returns before the handshake is done, and its
 * result comes later through connected or failed. Handlers run from the socket's signals, and one
 * that is not set is skipped.
 */
#include "platform/linux/QtWebSocketClients.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QWebSocket>

#include <utility>

namespace pierlane {

namespace {

class QtWebSocketConnection final : public WebSocketConnection {
public:
    QtWebSocketConnection()
        // No origin: the handshake carries the caller's headers alone.
        : m_socket(std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::VersionLatest))
    {
        QWebSocket* socket = m_socket.get();
        // Each handler is copied before it runs, since it may replace the
        // handlers (and so itself) while it runs.
        QObject::connect(socket, &QWebSocket::connected, socket, [this] {
            if (auto handler = m_handlers.connected)
                handler();
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString& message) {
            if (auto handler = m_handlers.textMessage)
                handler(message);
        });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this](const QByteArray& message) {
            if (auto handler = m_handlers.binaryMessage)
                handler(message);
        });
        QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
                         [this](QAbstractSocket::SocketError) {
                             // The error text is read from the socket before the handler runs, as
                             // are the close code and reason below.
                             if (auto handler = m_handlers.failed)
                                 handler(m_socket->errorString());
                         });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [this] {
            if (auto handler = m_handlers.disconnected)
                handler(int(m_socket->closeCode()), m_socket->closeReason());
        });
    }

    // Members are destroyed in reverse order, so m_handlers is gone before m_socket. A signal sent
    // by the dying socket would otherwise reach handlers that no longer exist.
    ~QtWebSocketConnection() override
    {
        // The socket may still report while it goes; nobody is listening.
        QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
    }

    // The lambdas above hold this object's address, so a copy could not take over the socket's
    // connections.
    QtWebSocketConnection(const QtWebSocketConnection&) = delete;
    QtWebSocketConnection& operator=(const QtWebSocketConnection&) = delete;

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }

    void open(const WebSocketRequest& request) override
    {
        m_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // Both limits are set before the socket opens, so they hold from the first frame received.
        m_socket->setMaxAllowedIncomingFrameSize(request.maximumFrameBytes);
        m_socket->setMaxAllowedIncomingMessageSize(request.maximumMessageBytes);
        QNetworkRequest handshake(request.url);
        handshake.setTransferTimeout(request.transferTimeoutMilliseconds);
        // A name listed twice goes out once, with its last value, because setRawHeader replaces.
        for (const auto& [name, value] : request.headers)
            handshake.setRawHeader(name, value);
        m_socket->open(handshake);
    }

    void sendTextMessage(const QString& message) override { m_socket->sendTextMessage(message); }
    bool isConnected() const override { return m_socket->state() == QAbstractSocket::ConnectedState; }
    // Starts the closing handshake with this code, 1000 for a normal end, while abort() drops the
    // connection at once.
    void close(int code) override { m_socket->close(QWebSocketProtocol::CloseCode(code)); }
    void abort() override { m_socket->abort(); }

private:
    std::unique_ptr<QWebSocket> m_socket;
    Handlers m_handlers;
};

} // namespace

std::unique_ptr<WebSocketConnection> QtWebSocketClients::connection()
{
    return std::make_unique<QtWebSocketConnection>();
}

} // namespace pierlane
