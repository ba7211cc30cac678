/*
 * Pairs each client connection with a Peer that the test keeps, both reaching the same Client
 * record. What the client does calls the host's functions directly; what the host does changes the
 * Peer at once and reaches the client through deliver(), on a later turn of the event loop. The
 * two ends therefore have separate connected flags, which can differ until the queued report has
 * run.
 */
#include "platform/memory/MemoryWebSocketClients.h"

#include <QObject>

#include <utility>

namespace pierlane {

// What the client's end and the host's end share: the client's handlers,
// its view of the connection, and where its reports are delivered.
struct MemoryWebSocketClients::Peer::Client {
    WebSocketConnection::Handlers handlers;
    // The connection as the client sees it: connected once it heard so.
    bool connected = false;
    // Lives on the client's thread while the connection does; reports due
    // to a connection that is gone are dropped with it.
    QObject* context = nullptr;
};

class MemoryWebSocketClients::Connection final : public WebSocketConnection {
public:
    Connection(std::shared_ptr<Host> host, std::shared_ptr<Peer> peer)
        : m_host(std::move(host))
        , m_peer(std::move(peer))
        , m_context(std::make_unique<QObject>())
    {
        m_peer->m_client = std::make_shared<Peer::Client>();
        // Created on the constructing thread, so queued reports run there.
        m_peer->m_client->context = m_context.get();
    }
    ~Connection() override
    {
        // The peer can outlive the connection in peers(), so the pointer is cleared before its
        // object is destroyed; deliver() then drops whatever comes later.
        m_peer->m_client->context = nullptr;
        // A connection that already has a close code ended properly and does not count as dropped.
        if (!m_peer->m_closeCode)
            m_peer->m_dropped = true;
        m_peer->m_connected = false;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setHandlers(Handlers handlers) override { m_peer->m_client->handlers = std::move(handlers); }

    void open(const WebSocketRequest& request) override
    {
        if (m_peer->m_opened)
            return;
        m_peer->m_request = request;
        // Set before the host is called, because accept() and refuse() do nothing on an unopened
        // peer and the host may call them from inside this function.
        m_peer->m_opened = true;
        if (m_host->opened)
            m_host->opened(*m_peer);
    }

    void sendTextMessage(const QString& message) override
    {
        // Nothing goes out before the handshake or after the close.
        if (!m_peer->m_client->connected)
            return;
        // Goes by the client's view: a message sent after accept() but before the client heard of
        // it is discarded, while one sent before the client hears the host's close is still
        // recorded.
        m_peer->m_received.append(message);
        if (m_host->received)
            m_host->received(*m_peer, message);
    }

    bool isConnected() const override { return m_peer->m_client->connected; }

    void close(int code) override
    {
        if (!m_peer->m_client->connected) {
            // Without a connection there is no closing handshake, so the client hears no
            // disconnected report from this call.
            abort();
            return;
        }
        // Cleared at once rather than in the report, so nothing more can be sent, and a host's
        // close still in the queue finds the client closed and stays silent.
        m_peer->m_client->connected = false;
        m_peer->m_closeCode = code;
        m_peer->m_connected = false;
        // The host answers the close with the same code.
        m_peer->deliver([code](Peer::Client& client) {
            // Calls a copy, so that the handler may replace the handlers while it runs.
            if (auto handler = client.handlers.disconnected)
                handler(code, QString());
        });
    }

    void abort() override
    {
        m_peer->m_client->connected = false;
        m_peer->m_connected = false;
        if (!m_peer->m_closeCode)
            m_peer->m_dropped = true;
    }

private:
    std::shared_ptr<Host> m_host;
    std::shared_ptr<Peer> m_peer;
    std::unique_ptr<QObject> m_context;
};

void MemoryWebSocketClients::Peer::deliver(std::function<void(Client&)> report)
{
    // Checked here and again when the report runs, as the connection may go in between. The weak
    // pointer keeps a queued report from prolonging the client's life.
    if (!m_client || !m_client->context)
        return;
    QMetaObject::invokeMethod(
        m_client->context,
        [client = std::weak_ptr<Client>(m_client), report = std::move(report)] {
            if (const std::shared_ptr<Client> alive = client.lock(); alive && alive->context)
                report(*alive);
        },
        Qt::QueuedConnection);
}

void MemoryWebSocketClients::Peer::accept()
{
    if (!m_opened || m_connected || m_closeCode || m_dropped)
        return;
    // Set now so that the host can send straight away. After accept() and sendText("hi"), the two
    // reports run in that order, so the client is connected by the time the text arrives.
    m_connected = true;
    deliver([](Client& client) {
        client.connected = true;
        if (auto handler = client.handlers.connected)
            handler();
    });
}

void MemoryWebSocketClients::Peer::refuse(const QString& errorString)
{
    if (!m_opened || m_connected)
        return;
    // Only the failure is reported, with no disconnected after it.
    deliver([errorString](Client& client) {
        if (auto handler = client.handlers.failed)
            handler(errorString);
    });
}

void MemoryWebSocketClients::Peer::receiveMessage(qsizetype bytes, std::function<void(Client&)> report)
{
    if (!m_connected)
        return;
    const quint64 size = quint64(bytes);
    // Treats the message as a single frame, so the smaller bound decides. With 1000 bytes per
    // frame and 4000 per message, 1000 bytes pass and 1001 are refused.
    const bool tooBig = size > m_request.maximumFrameBytes || size > m_request.maximumMessageBytes;
    if (tooBig) {
        // The client refuses it from the frame's header and closes.
        m_connected = false;
        m_closeCode = closeMessageTooBig;
    }
    deliver([tooBig, report = std::move(report)](Client& client) {
        // The client may have closed or aborted after the message was queued; it then hears
        // nothing of it.
        if (!client.connected)
            return;
        if (tooBig) {
            client.connected = false;
            if (auto handler = client.handlers.disconnected)
                handler(closeMessageTooBig, QString());
            return;
        }
        report(client);
    });
}

void MemoryWebSocketClients::Peer::sendText(const QString& message)
{
    // Measured in UTF-8 bytes, as sent on the wire, not in characters: "é" counts as 2.
    receiveMessage(message.toUtf8().size(), [message](Client& client) {
        if (auto handler = client.handlers.textMessage)
            handler(message);
    });
}

void MemoryWebSocketClients::Peer::sendBinary(const QByteArray& message)
{
    receiveMessage(message.size(), [message](Client& client) {
        if (auto handler = client.handlers.binaryMessage)
            handler(message);
    });
}

void MemoryWebSocketClients::Peer::close(int code, const QString& reason)
{
    if (!m_connected)
        return;
    // Stops further sends from the host at once, while messages queued earlier still reach the
    // client before the close does.
    m_connected = false;
    // The client answers the close with the host's code.
    m_closeCode = code;
    deliver([code, reason](Client& client) {
        if (!client.connected)
            return;
        client.connected = false;
        if (auto handler = client.handlers.disconnected)
            handler(code, reason);
    });
}

void MemoryWebSocketClients::Peer::fail(const QString& errorString)
{
    if (!m_opened || m_closeCode || m_dropped)
        return;
    m_connected = false;
    m_dropped = true;
    deliver([errorString](Client& client) {
        // Read when the report runs, not when fail() is called. After accept() and an immediate
        // fail(), the connected report has run first, so the client hears failed and then
        // disconnected with 1006; before any handshake it hears failed alone.
        const bool wasConnected = client.connected;
        client.connected = false;
        if (auto handler = client.handlers.failed)
            handler(errorString);
        if (!wasConnected)
            return;
        if (auto handler = client.handlers.disconnected)
            handler(closeAbnormal, QString());
    });
}

MemoryWebSocketClients::MemoryWebSocketClients(Host host)
    : m_host(std::make_shared<Host>(std::move(host)))
{
}

MemoryWebSocketClients::~MemoryWebSocketClients() = default;

// Assigns into the shared Host instead of replacing the pointer, so connections already made
// follow the new host too.
void MemoryWebSocketClients::setHost(Host host)
{
    *m_host = std::move(host);
}

void MemoryWebSocketClients::setUnavailable(const QString& why)
{
    m_unavailable = why;
}

std::unique_ptr<WebSocketConnection> MemoryWebSocketClients::connection()
{
    // Counted before the availability check, so refused attempts are included, although they add
    // no peer.
    ++m_asked;
    if (!m_unavailable.isEmpty())
        return nullptr;
    auto peer = std::make_shared<Peer>();
    m_peers.append(peer);
    return std::make_unique<Connection>(m_host, std::move(peer));
}

} // namespace pierlane
