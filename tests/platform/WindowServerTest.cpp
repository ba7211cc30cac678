// The in-memory window server acts as a simple window manager would, so that
// code above it can be tested without an X server.
#include "platform/memory/MemoryWindowServer.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

ServerWindow serverWindow(quint32 id, bool minimized = false)
{
    ServerWindow result;
    result.id = id;
    result.minimized = minimized;
    return result;
}

QList<quint32> ids(const QList<ServerWindow>& windows)
{
    QList<quint32> result;
    for (const ServerWindow& window : windows)
        result.append(window.id);
    return result;
}

TEST(MemoryWindowServer, ActsOnItsWindowsWhileOpen)
{
    MemoryWindowServer server;
    int changes = 0;
    QObject::connect(&server, &WindowServer::changed, [&] { ++changes; });
    server.setWindows({serverWindow(1), serverWindow(2, true), serverWindow(3)});
    server.setActiveWindow(3);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(server.windows().isEmpty());
    EXPECT_FALSE(server.activate(1));

    ASSERT_TRUE(server.open());
    EXPECT_EQ(ids(server.windows()), QList<quint32>({1, 2, 3}));
    EXPECT_EQ(server.activeWindow(), 3u);

    // Activating restores, raises and focuses.
    EXPECT_TRUE(server.activate(2));
    EXPECT_EQ(ids(server.windows()), QList<quint32>({1, 3, 2}));
    EXPECT_FALSE(server.windows().last().minimized);
    EXPECT_EQ(server.activeWindow(), 2u);
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(server.minimize(2));
    EXPECT_TRUE(server.windows().last().minimized);
    EXPECT_EQ(server.activeWindow(), std::nullopt);

    EXPECT_TRUE(server.close(1));
    EXPECT_EQ(ids(server.windows()), QList<quint32>({3, 2}));
    EXPECT_EQ(changes, 3);

    // Unknown windows: nothing happens.
    for (quint32 unknown : {0u, 1u, 99u}) {
        EXPECT_FALSE(server.activate(unknown));
        EXPECT_FALSE(server.minimize(unknown));
        EXPECT_FALSE(server.close(unknown));
    }
    EXPECT_EQ(changes, 3);

    server.close();
    EXPECT_FALSE(server.isOpen());
    EXPECT_FALSE(server.close(3));
    EXPECT_EQ(server.activeWindow(), std::nullopt);

    MemoryWindowServer unavailable;
    unavailable.setAvailable(false);
    EXPECT_FALSE(unavailable.open());
}

} // namespace
