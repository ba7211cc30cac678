// WebSocket connections through their module: nothing is loaded before the
// first connection, Qt WebSockets is mapped from then on, and without the
// module no connection is made and the maker says why. The exchanges over a
// connection are tested with the agent host's (agents/T3ReplyWebSocketTest).
#include "platform/ModuleWebSocketClients.h"

#include "support/ProcessMaps.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString socketsModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_web_sockets")).absolutePath();
}

} // namespace

TEST(ModuleWebSocketClients, LoadsNothingBeforeTheFirstConnection)
{
    ModuleWebSocketClients sockets({socketsModuleFolder()});
    EXPECT_FALSE(sockets.isLoaded());
    EXPECT_TRUE(sockets.errorString().isEmpty());
}

TEST(ModuleWebSocketClients, TheFirstConnectionLoadsQtWebSocketsAndReportsItsFailure)
{
    ModuleWebSocketClients sockets({socketsModuleFolder()});
    std::unique_ptr<WebSocketConnection> socket = sockets.connection();
    ASSERT_TRUE(socket);
    EXPECT_TRUE(sockets.isLoaded());
    EXPECT_TRUE(testsupport::processMapsContain("/libQt6WebSockets.so"));
    EXPECT_FALSE(socket->isConnected());

    // Nothing listens on port 1 of loopback: the connection fails and says so.
    QString failure;
    WebSocketConnection::Handlers handlers;
    handlers.failed = [&](const QString& errorString) { failure = errorString; };
    socket->setHandlers(std::move(handlers));
    WebSocketRequest request;
    request.url = QUrl(QStringLiteral("ws://127.0.0.1:1/ws"));
    request.maximumFrameBytes = 65536;
    request.maximumMessageBytes = 65536;
    socket->open(request);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failure.isEmpty(); }, 10000));
    EXPECT_FALSE(socket->isConnected());
}

TEST(ModuleWebSocketClients, WithoutTheModuleNoConnectionIsMadeAndTheMakerSaysWhy)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModuleWebSocketClients sockets({empty.path()});
    EXPECT_FALSE(sockets.connection());
    EXPECT_FALSE(sockets.isLoaded());
    EXPECT_EQ(sockets.errorString(), QStringLiteral("pierlane_web_sockets.so was not found."));
}
