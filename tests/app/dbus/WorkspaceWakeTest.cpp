// The workspace hears the end of a sleep from the login manager, on a bus of
// the test's own, and from nobody else.
#include "app/dbus/PrivateSessionBus.h"
#include "platform/WindowServerWorkspace.h"
#include "platform/memory/MemoryWindowServer.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The argument is true when the machine is about to sleep and false once the sleep is over. The
// result says only that the signal was queued.
bool sendSleepNotice(QDBusConnection& connection, bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << starting;
    return connection.send(signal);
}

} // namespace

TEST(WorkspaceWake, OnlyTheLoginManagerEndingASleepWakesTheWorkspace)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection login = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-login"));
    ASSERT_TRUE(login.registerService(QStringLiteral("org.freedesktop.login1")));
    QDBusConnection stranger = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stranger"));
    // The login connection proves itself by registering its name. The stranger registers nothing,
    // so it is checked here; unconnected, its silence would prove nothing.
    ASSERT_TRUE(stranger.isConnected());

    MemoryWindowServer server;
    WindowServerWorkspace::Environment environment;
    environment.sleepBus = bus.address();
    {
        // The inner scope ends the workspace and its spy before the connections are dropped and
        // before the server and bus go.
        WindowServerWorkspace workspace(&server, environment);
        QSignalSpy woke(&workspace, &Workspace::didWake);

        // Each notice misses a real wake by one thing: this one has the right value but the wrong
        // sender, the next the right sender but the wrong value.
        ASSERT_TRUE(sendSleepNotice(stranger, false));
        ASSERT_TRUE(sendSleepNotice(login, true)); // going to sleep: nothing yet
        spinFor(300);
        EXPECT_EQ(woke.size(), 0);

        ASSERT_TRUE(sendSleepNotice(login, false));
        ASSERT_TRUE(waitUntil([&] { return woke.size() == 1; }));
        // The wait above ends at the first wake, so this extra time lets a second one for the same
        // notice show up.
        spinFor(100);
        EXPECT_EQ(woke.size(), 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-login"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
}
