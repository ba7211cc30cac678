/*
 * Plays both ends of a web socket in memory: a connection is the client's side, and a Peer is the
 * host's side, scripted by one function for the opening and one for text messages. What the host
 * does is queued and reaches the client's handlers from the Qt event loop, so the tests call
 * processEvents() before they look at what was heard. Handlers are set before open(). The peers
 * stay readable after their connection has closed or gone.
 */
#include "platform/memory/MemoryWebSocketClients.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// What the client heard, one line each.
WebSocketConnection::Handlers recordInto(QStringList& heard)
{
    // The handlers keep a reference to `heard`, so the list must live as long as events can still
    // reach them.
    WebSocketConnection::Handlers handlers;
    handlers.connected = [&heard] { heard << QStringLiteral("connected"); };
    handlers.textMessage = [&heard](const QString& message) { heard << QStringLiteral("text ") + message; };
    handlers.binaryMessage = [&heard](const QByteArray& message) {
        heard << QStringLiteral("binary ") + QString::fromLatin1(message);
    };
    handlers.failed = [&heard](const QString& error) { heard << QStringLiteral("failed ") + error; };
    handlers.disconnected = [&heard](int code, const QString& reason) {
        // trimmed() takes off the space left by an empty reason, so code 1001 without one reads
        // "closed 1001".
        heard << QStringLiteral("closed %1 %2").arg(code).arg(reason).trimmed();
    };
    return handlers;
}

// One bound serves for both frames and messages; the default of 16 is what the 16 and 17 character
// messages below are measured against.
WebSocketRequest request(quint64 maximumBytes = 16)
{
    WebSocketRequest request;
    request.url = QUrl(QStringLiteral("ws://127.0.0.1:3773/ws"));
    request.headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer t"));
    request.maximumFrameBytes = maximumBytes;
    request.maximumMessageBytes = maximumBytes;
    return request;
}

} // namespace

TEST(MemoryWebSocketClients, TheHostPlaysTheConnectionAndTheClientHearsItFromTheEventLoop)
{
    MemoryWebSocketClients sockets({[](MemoryWebSocketClients::Peer& peer) { peer.accept(); },
                                    [](MemoryWebSocketClients::Peer& peer, const QString& message) {
                                        peer.sendText(QStringLiteral("re ") + message);
                                        peer.sendBinary("bytes");
                                    }});
    const std::unique_ptr<WebSocketConnection> connection = sockets.connection();
    ASSERT_NE(connection, nullptr);
    QStringList heard;
    connection->setHandlers(recordInto(heard));
    // The host accepts, yet the client is not connected until the event loop has run;
    // isConnected() changes along with the handler call.
    connection->open(request());
    EXPECT_FALSE(connection->isConnected());
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList{QStringLiteral("connected")});
    ASSERT_TRUE(connection->isConnected());

    // The host answers with a text and a binary message, but both wait for the event loop, so
    // `heard` still holds only "connected".
    connection->sendTextMessage(QStringLiteral("hello"));
    EXPECT_EQ(heard.size(), 1) << "never from inside the send";
    QCoreApplication::processEvents();
    // Closing takes effect at once for isConnected(), while the disconnected handler hears 1001
    // only in the next round of events.
    connection->close(WebSocketConnection::closeGoingAway);
    EXPECT_FALSE(connection->isConnected());
    QCoreApplication::processEvents();

    EXPECT_EQ(heard, (QStringList{QStringLiteral("connected"), QStringLiteral("text re hello"),
                                  QStringLiteral("binary bytes"), QStringLiteral("closed 1001")}));
    ASSERT_EQ(sockets.peers().size(), 1);
    const MemoryWebSocketClients::Peer& peer = *sockets.peers()[0];
    EXPECT_EQ(peer.request().url, QUrl(QStringLiteral("ws://127.0.0.1:3773/ws")));
    EXPECT_EQ(peer.request().headers.value(0).second, QByteArray("Bearer t"));
    EXPECT_EQ(peer.received(), QList<QString>{QStringLiteral("hello")});
    EXPECT_EQ(peer.closeCode(), 1001);
    // An orderly close does not count as dropped; that is for a connection destroyed without one,
    // as in a later test.
    EXPECT_FALSE(peer.dropped());
}

TEST(MemoryWebSocketClients, EachEndingOfAConnectionIsHeardAsItWouldBe)
{
    struct Case {
        const char* name;
        std::function<void(MemoryWebSocketClients::Peer&)> host;
        QStringList heard;
        // The code the peer has on record, empty where no close took place. It can differ from
        // what the client hears: a broken connection is heard as 1006, the code reserved for an
        // end without a close frame, while the peer has none.
        std::optional<int> closeCode;
    };
    // A refused handshake gives only "failed", without "closed", as the connection never stood. At
    // the bound, 16 characters pass; 17 close the connection with 1009, and the "later" sent after
    // that is not heard.
    const std::vector<Case> cases{
        {"a refused handshake", [](auto& peer) { peer.refuse(QStringLiteral("401")); },
         {QStringLiteral("failed 401")}, std::nullopt},
        {"the host closes", [](auto& peer) { peer.accept(); peer.close(1000, QStringLiteral("bye")); },
         {QStringLiteral("connected"), QStringLiteral("closed 1000 bye")}, 1000},
        {"the connection breaks", [](auto& peer) { peer.accept(); peer.fail(QStringLiteral("reset")); },
         {QStringLiteral("connected"), QStringLiteral("failed reset"), QStringLiteral("closed 1006")}, std::nullopt},
        {"a message at the bound", [](auto& peer) { peer.accept(); peer.sendText(QString(16, u'x')); },
         {QStringLiteral("connected"), QStringLiteral("text ") + QString(16, u'x')}, std::nullopt},
        {"a message over the bound", [](auto& peer) { peer.accept(); peer.sendText(QString(17, u'x')); peer.sendText(QStringLiteral("later")); },
         {QStringLiteral("connected"), QStringLiteral("closed 1009")}, 1009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryWebSocketClients sockets({c.host, {}});
        const std::unique_ptr<WebSocketConnection> connection = sockets.connection();
        QStringList heard;
        connection->setHandlers(recordInto(heard));
        connection->open(request());
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(sockets.peers()[0]->closeCode(), c.closeCode);
        // Applies only to cases with a close code. After the message at the bound there is none,
        // and the connection may stay up.
        EXPECT_FALSE(connection->isConnected() && c.closeCode) << "closed as the client sees it";
    }
}

TEST(MemoryWebSocketClients, NothingIsHeardAfterTheConnectionIsGone)
{
    MemoryWebSocketClients sockets({[](MemoryWebSocketClients::Peer& peer) { peer.accept(); }, {}});
    std::unique_ptr<WebSocketConnection> connection = sockets.connection();
    QStringList heard;
    connection->setHandlers(recordInto(heard));
    connection->open(request());
    // Destroyed while "connected" is still waiting in the event loop, which must then not call
    // handlers of a connection that is gone.
    connection.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(sockets.peers()[0]->dropped());
}

TEST(MemoryWebSocketClients, UnavailableItMakesNoConnectionAndSaysWhy)
{
    MemoryWebSocketClients sockets;
    sockets.setUnavailable(QStringLiteral("pierlane_web_sockets.so was not found."));
    EXPECT_EQ(sockets.connection(), nullptr);
    EXPECT_EQ(sockets.errorString(), QStringLiteral("pierlane_web_sockets.so was not found."));
    // An empty reason makes connections available again.
    sockets.setUnavailable({});
    EXPECT_NE(sockets.connection(), nullptr);
    // Both calls to connection() are counted, the refused one included, but only the one that
    // succeeded has a peer. That peer is there without open() having been called.
    EXPECT_EQ(sockets.asked(), 2);
    EXPECT_EQ(sockets.peers().size(), 1);
}
