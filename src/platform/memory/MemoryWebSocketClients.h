#pragma once

// Client WebSocket connections answered in memory, for tests: every
// connection made is kept with the host's end of it (a Peer), which the test
// or the host given here plays. What the client hears comes from the event
// loop of the thread it was made on, never from inside the call that caused
// it, as from a real socket; a message larger than the request's bounds is
// refused by the client, which closes as "message too big" (1009). One thread:
// the connections' and the test's.

#include "platform/WebSocketClients.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace pierlane {

class MemoryWebSocketClients final : public WebSocketClients {
    // The client's end of one connection.
    class Connection;

public:
    // The close code of a connection that ended without a closing handshake.
    static constexpr int closeAbnormal = 1006;
    static constexpr int closeMessageTooBig = 1009;

    // The host's end of one connection.
    class Peer {
    public:
        // What the client opened the connection with; empty before it did.
        const WebSocketRequest& request() const { return m_request; }
        bool opened() const { return m_opened; }
        bool connected() const { return m_connected; }
        // The text messages the client sent, in order.
        const QList<QString>& received() const { return m_received; }
        // The code the client closed with; absent while it has not.
        std::optional<int> closeCode() const { return m_closeCode; }
        // Whether the client dropped the connection (abort, or gone).
        bool dropped() const { return m_dropped; }

        // The host's moves, each heard by the client on a later turn of the
        // loop. The handshake succeeds, or fails with `errorString`:
        void accept();
        void refuse(const QString& errorString);
        void sendText(const QString& message);
        void sendBinary(const QByteArray& message);
        // The host closes: the client hears the close code and reason.
        void close(int code, const QString& reason = {});
        // The connection breaks: the client hears the failure, then the end.
        void fail(const QString& errorString);

    private:
        friend class Connection;
        struct Client;
        // Runs `report` on the client's thread on a later turn of its loop,
        // unless the connection is gone by then.
        void deliver(std::function<void(Client&)> report);
        // A message of `bytes` arriving, refused when it is over the bounds.
        void receiveMessage(qsizetype bytes, std::function<void(Client&)> report);

        std::shared_ptr<Client> m_client;
        WebSocketRequest m_request;
        bool m_opened = false;
        bool m_connected = false;
        bool m_dropped = false;
        QList<QString> m_received;
        std::optional<int> m_closeCode;
    };

    // What the host does when a client opens a connection and when a text
    // message comes; an empty function does nothing (the host stalls).
    struct Host {
        std::function<void(Peer& peer)> opened;
        std::function<void(Peer& peer, const QString& message)> received;
    };

    explicit MemoryWebSocketClients(Host host = {});
    ~MemoryWebSocketClients() override;

    void setHost(Host host);
    // No connection is made from now on, and errorString() says `why` (as
    // where the module cannot be loaded); an empty `why` makes them again.
    void setUnavailable(const QString& why);
    // Every connection made, in order, the first first.
    const QList<std::shared_ptr<Peer>>& peers() const { return m_peers; }
    // How often a connection was asked for.
    int asked() const { return m_asked; }

    std::unique_ptr<WebSocketConnection> connection() override;
    QString errorString() const override { return m_unavailable; }

private:
    std::shared_ptr<Host> m_host;
    QList<std::shared_ptr<Peer>> m_peers;
    QString m_unavailable;
    int m_asked = 0;
};

} // namespace pierlane
