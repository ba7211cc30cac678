// Notifications against a real daemon: dunst on a private session bus (and a
// private Xvfb, which dunst needs to draw on), all started by the test.
#include "platform/linux/LinuxPermissionProvider.h"

#include "app/dbus/NotificationDaemon.h"
#include "app/dbus/PrivateSessionBus.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <future>
#include <memory>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::NotificationDaemon;
using pierlane::testsupport::PrivateSessionBus;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;
using Status = PermissionProvider::Status;

namespace {

const QString notificationsName = QStringLiteral("org.freedesktop.Notifications");

LinuxPermissionProvider::Endpoints onBus(const QString& address)
{
    LinuxPermissionProvider::Endpoints endpoints;
    endpoints.sessionBusAddress = address;
    return endpoints;
}

// The number the bus gave a new connection of this process (":1.N" → N):
// the bus numbers every connection made to it in order.
int nextConnectionNumber(const QString& address, const QString& name)
{
    int number = -1;
    {
        const QDBusConnection probe = QDBusConnection::connectToBus(address, name);
        const QString unique = probe.baseService();
        if (unique.startsWith(QStringLiteral(":1.")))
            number = unique.mid(3).toInt();
    }
    QDBusConnection::disconnectFromBus(name);
    return number;
}

// A private bus on which dunst (drawing on a private Xvfb) owns the
// notifications name.
struct DaemonOnBus {
    PrivateSessionBus bus;
    XServer server{XServer::WindowManager::none};
    std::unique_ptr<NotificationDaemon> daemon;

    DaemonOnBus()
    {
        if (!bus.address().isEmpty() && !server.display().isEmpty())
            daemon = std::make_unique<NotificationDaemon>(bus, server);
    }
    bool ready() const { return daemon && daemon->owned(); }
};

} // namespace

TEST(LinuxPermissionProviderDBus, EveryReadAsksOverTheSameConnection)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    LinuxPermissionProvider provider(onBus(bus.address()));
    const int before = nextConnectionNumber(bus.address(), QStringLiteral("permission-test-before"));
    ASSERT_GE(before, 0);
    // The guide reads every 2.5 s: five reads, one connection of the
    // provider's (a new one each time would wake every client that follows
    // the bus's name changes).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(provider.notifications(), Status::notDetermined);
    const int after = nextConnectionNumber(bus.address(), QStringLiteral("permission-test-after"));
    EXPECT_EQ(after - before, 2) << "the provider made " << after - before - 1 << " connections for five reads";
}

TEST(LinuxPermissionProviderDBus, NotificationsFollowTheDaemon)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    LinuxPermissionProvider provider(onBus(bus.address()));

    // A bus without a daemon: nothing can show a notification.
    EXPECT_EQ(provider.notifications(), Status::notDetermined);
    QString failure;
    EXPECT_FALSE(provider.requestNotifications(&failure));
    EXPECT_EQ(failure, LinuxPermissionProvider::noNotificationServiceText);
    EXPECT_FALSE(provider.requestNotifications()); // no place for the reason is fine too

    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    NotificationDaemon daemon(bus, server);
    ASSERT_TRUE(daemon.owned()) << "dunst did not take the notifications name";

    EXPECT_EQ(provider.notifications(), Status::authorized);
    failure = QStringLiteral("untouched");
    EXPECT_TRUE(provider.requestNotifications(&failure));
    EXPECT_EQ(failure, QStringLiteral("untouched"));

    // The daemon leaves: the next read says so.
    daemon.stop();
    EXPECT_TRUE(waitUntil([&] { return provider.notifications() == Status::notDetermined; }, 15000));
}

TEST(LinuxPermissionProviderDBus, ReadsFromWorkerThreadsAtOnce)
{
    DaemonOnBus setup;
    ASSERT_TRUE(setup.ready()) << "dbus-daemon, Xvfb or dunst did not start, or dunst did not take the name";
    PrivateSessionBus& bus = setup.bus;

    // Reads on several threads at the same time take turns on the one
    // connection and all get their answer.
    LinuxPermissionProvider provider(onBus(bus.address()));
    std::vector<std::future<Status>> reads;
    for (int i = 0; i < 4; ++i)
        reads.push_back(std::async(std::launch::async, [&provider] { return provider.notifications(); }));
    for (std::future<Status>& read : reads)
        EXPECT_EQ(read.get(), Status::authorized);
}

TEST(LinuxPermissionProviderDBus, WorkerReadsFollowTheOwnerWithoutAskingTheBus)
{
    DaemonOnBus setup;
    ASSERT_TRUE(setup.ready()) << "dbus-daemon, Xvfb or dunst did not start, or dunst did not take the name";
    PrivateSessionBus& bus = setup.bus;
    NotificationDaemon& daemon = *setup.daemon;

    LinuxPermissionProvider provider(onBus(bus.address()));
    EXPECT_EQ(provider.notifications(), Status::authorized);
    const auto fromWorker = [&provider] {
        return std::async(std::launch::async, [&provider] { return provider.notifications(); }).get();
    };

    // With the bus frozen, a call could only run out its deadline and answer
    // "not determined": the worker's read is the owner the bus announced.
    const pid_t daemonProcess = pid_t(bus.processId());
    ASSERT_GT(daemonProcess, 0);
    ASSERT_EQ(::kill(daemonProcess, SIGSTOP), 0);
    const Status frozen = fromWorker();
    ::kill(daemonProcess, SIGCONT);
    EXPECT_EQ(frozen, Status::authorized);

    // The daemon leaves: the announcement reaches the worker's next reads.
    daemon.stop();
    EXPECT_TRUE(waitUntil([&] { return fromWorker() == Status::notDetermined; }, 15000));
}

TEST(LinuxPermissionProviderDBus, NoBusMeansNotDetermined)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());

    // An address where no bus listens.
    LinuxPermissionProvider absent(onBus(QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("no-bus"))));
    EXPECT_EQ(absent.notifications(), Status::notDetermined);
    QString failure;
    EXPECT_FALSE(absent.requestNotifications(&failure));
    EXPECT_EQ(failure, LinuxPermissionProvider::noNotificationServiceText);

    // Nothing in the environment either: no bus is looked for elsewhere.
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(LinuxPermissionProvider().notifications(), Status::notDetermined);
}

TEST(LinuxPermissionProviderDBus, FindsTheSessionBusInTheEnvironment)
{
    DaemonOnBus setup;
    ASSERT_TRUE(setup.ready()) << "dbus-daemon, Xvfb or dunst did not start, or dunst did not take the name";
    PrivateSessionBus& bus = setup.bus;

    {
        ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
        EXPECT_EQ(LinuxPermissionProvider().notifications(), Status::authorized);
    }

    // Without an address, the per-user bus socket in the runtime folder.
    const QString prefix = QStringLiteral("unix:path=");
    ASSERT_TRUE(bus.address().startsWith(prefix)) << bus.address().toStdString();
    const QString socket = bus.address().mid(prefix.size()).section(QLatin1Char(','), 0, 0);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::link(socket, runtime.filePath(QStringLiteral("bus"))));
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(LinuxPermissionProvider().notifications(), Status::authorized);
}
