// The in-memory window server acts as a simple window manager would, so that
// code above it can be tested without an X server.
#include "platform/memory/MemoryWindowServer.h"
#include "platform/WindowServerContract.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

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

    // Activating restores, raises and focuses; the notice comes from the
    // event loop, as a window manager's does, never inside the action.
    EXPECT_TRUE(server.activate(2));
    EXPECT_EQ(ids(server.windows()), QList<quint32>({1, 3, 2}));
    EXPECT_FALSE(server.windows().last().minimized);
    EXPECT_EQ(server.activeWindow(), 2u);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(waitUntil([&] { return changes == 1; }));

    // Two actions in one turn: one notice.
    EXPECT_TRUE(server.minimize(2));
    EXPECT_TRUE(server.windows().last().minimized);
    EXPECT_EQ(server.activeWindow(), std::nullopt);
    EXPECT_TRUE(server.close(1));
    EXPECT_EQ(ids(server.windows()), QList<quint32>({3, 2}));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(waitUntil([&] { return changes == 2; }));

    // Unknown windows: nothing happens.
    for (quint32 unknown : {0u, 1u, 99u}) {
        EXPECT_FALSE(server.activate(unknown));
        EXPECT_FALSE(server.minimize(unknown));
        EXPECT_FALSE(server.close(unknown));
    }
    spinFor(20);
    EXPECT_EQ(changes, 2);

    // A notice due when the server closes never comes.
    EXPECT_TRUE(server.minimize(3));
    server.close();
    spinFor(20);
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(server.open());

    server.close();
    EXPECT_FALSE(server.isOpen());
    EXPECT_FALSE(server.close(3));
    EXPECT_EQ(server.activeWindow(), std::nullopt);

    MemoryWindowServer unavailable;
    unavailable.setAvailable(false);
    EXPECT_FALSE(unavailable.open());
}

TEST(MemoryWindowServer, ActsAsEveryBackendDoes)
{
    MemoryWindowServer server;
    server.setWindows({serverWindow(1), serverWindow(2), serverWindow(3)});
    pierlane::testsupport::expectWindowServerActions(server, 1, 3, {0, 99},
                                                     [](const std::function<bool()>& condition) { return waitUntil(condition); });
}

} // namespace
