// The login session hears the end of a sleep from the login manager, on a bus
// of the test's own, and from nobody else; the workspace given that session
// passes the notice on.
#include "app/dbus/PrivateSessionBus.h"
#include "platform/WindowServerWorkspace.h"
#include "platform/linux/LogindSessionState.h"
#include "platform/memory/MemoryWindowServer.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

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
    ASSERT_TRUE(stranger.isConnected());

    // The private bus stands in for both of the session's buses, so that the
    // machine's own are never asked.
    LogindSessionState::Options options;
    options.systemBusAddress = bus.address();
    options.sessionBusAddress = bus.address();
    MemoryWindowServer server;
    {
        LogindSessionState session(options);
        WindowServerWorkspace::Environment environment;
        environment.session = &session;
        WindowServerWorkspace workspace(&server, environment);
        QSignalSpy slept(&session, &SessionState::willSleep);
        QSignalSpy woke(&workspace, &Workspace::didWake);

        ASSERT_TRUE(sendSleepNotice(stranger, false));
        ASSERT_TRUE(sendSleepNotice(login, true)); // going to sleep: nothing yet
        ASSERT_TRUE(waitUntil([&] { return slept.size() == 1; }));
        spinFor(300);
        EXPECT_EQ(woke.size(), 0);
        EXPECT_TRUE(session.conditions().sleeping);

        ASSERT_TRUE(sendSleepNotice(login, false));
        ASSERT_TRUE(waitUntil([&] { return woke.size() == 1; }));
        spinFor(100);
        EXPECT_EQ(woke.size(), 1);
        EXPECT_EQ(slept.size(), 1);
        EXPECT_FALSE(session.conditions().sleeping);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-login"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
}
