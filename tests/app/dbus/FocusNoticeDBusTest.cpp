// The focus timer's end notice against a real notification daemon: dunst on
// a private session bus and a private Xvfb, both started by the test.
#include "widgets/live/FocusService.h"

#include "app/ApplicationRoot.h"
#include "app/support/TestApplication.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockLiveServices.h"

#include "app/dbus/NotificationDaemon.h"
#include "app/dbus/PrivateSessionBus.h"
#include "platform/linux/FreedesktopUserNotifications.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::NotificationDaemon;
using pierlane::testsupport::PrivateSessionBus;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::TestApplication;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

FocusService::Environment focusNoticeEnvironment(UserNotifications* notifications)
{
    FocusService::Environment environment;
    environment.notifications = notifications;
    environment.installed = true;
    return environment;
}

// How many notices the daemon holds (shown or waiting), by its own account.
int dunstNoticeCount(const PrivateSessionBus& bus)
{
    int total = 0;
    for (const char* property : {"displayedLength", "waitingLength"}) {
        const QString reply = bus.send({QStringLiteral("--dest=org.freedesktop.Notifications"),
                                        QStringLiteral("/org/freedesktop/Notifications"),
                                        QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                        QStringLiteral("string:org.dunstproject.cmd0"),
                                        QStringLiteral("string:") + QLatin1String(property)});
        const QString number = reply.section(QStringLiteral("uint32"), 1).trimmed();
        total += number.toInt();
    }
    return total;
}

// Focus alerts switched on and the session's focus notices handed to the
// application as its root hands them over; answers those notices.
const FreedesktopUserNotifications* withFocusNotices(TestApplication& application)
{
    application.defaults().setValue(FocusService::alertsKey, true);
    ApplicationRoot::addFocusNotices(application.environment());
    return dynamic_cast<const FreedesktopUserNotifications*>(application.environment().focusNotifications.get());
}

} // namespace

TEST(FocusNoticeDBus, TheEndNoticeReachesTheDaemon)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    NotificationDaemon daemon(bus, server);
    ASSERT_TRUE(daemon.owned()) << "dunst did not take the notifications name";
    ASSERT_EQ(dunstNoticeCount(bus), 0);

    FreedesktopUserNotifications notifications(bus.address());
    QSignalSpy delivered(&notifications, &UserNotifications::delivered);
    MemoryUserDefaults defaults;
    defaults.setValue(FocusService::alertsKey, true);
    FocusService focus(false, &defaults, focusNoticeEnvironment(&notifications));

    // A session started almost a whole length ago ends in about a second.
    focus.toggle(QDateTime::currentDateTimeUtc().addMSecs(-1498'800));
    ASSERT_TRUE(focus.running());
    const QString identifier = *focus.session().notificationID;
    EXPECT_EQ(notifications.pendingIdentifiers(), QStringList{identifier});
    EXPECT_FALSE(focus.status());

    ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }, 15000)) << "the notice was never sent";
    EXPECT_EQ(delivered.first().at(0).toString(), identifier);
    EXPECT_GT(delivered.first().at(1).toUInt(), 0u); // the daemon's number for it
    EXPECT_TRUE(waitUntil([&] { return dunstNoticeCount(bus) >= 1; }, 15000));
    EXPECT_TRUE(notifications.pendingIdentifiers().isEmpty());
    // The completion timer ends the session at the same deadline.
    EXPECT_TRUE(waitUntil([&] { return focus.session().completed; }, 15000));
}

TEST(FocusNoticeDBus, APausedSessionSendsNothing)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    NotificationDaemon daemon(bus, server);
    ASSERT_TRUE(daemon.owned()) << "dunst did not take the notifications name";

    FreedesktopUserNotifications notifications(bus.address());
    MemoryUserDefaults defaults;
    defaults.setValue(FocusService::alertsKey, true);
    FocusService focus(false, &defaults, focusNoticeEnvironment(&notifications));
    focus.toggle();
    ASSERT_EQ(notifications.pendingIdentifiers().size(), 1);
    focus.toggle();
    EXPECT_TRUE(notifications.pendingIdentifiers().isEmpty());
    EXPECT_EQ(dunstNoticeCount(bus), 0);
}

TEST(FocusNoticeDBus, WithoutADaemonTheFailureShows)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FreedesktopUserNotifications notifications(bus.address());
    EXPECT_FALSE(notifications.daemonPresent());

    MemoryUserDefaults defaults;
    FocusService focus(false, &defaults, focusNoticeEnvironment(&notifications));
    focus.toggle();
    // Turning alerts on asks; nobody can answer, so scheduling fails.
    focus.setAlerts(true);
    EXPECT_EQ(focus.status(), FocusService::failedMessage);
    EXPECT_TRUE(notifications.pendingIdentifiers().isEmpty());
    // A later start, without asking again, reports that notices are off.
    focus.reset();
    EXPECT_FALSE(focus.status());
    focus.toggle();
    EXPECT_EQ(focus.status(), FocusService::deniedMessage);
    EXPECT_TRUE(focus.running()); // the timer itself keeps working
}

// As the application hands the timer its notices: the root's notices over
// the session bus, installed by the delegate in the store's timer. From
// wherever this test program runs (a build tree, no bin folder), a copy on a
// session bus schedules the end notice.
TEST(FocusNoticeDBus, ACopyOnTheSessionBusSchedulesTheNoticeWhereverItRuns)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    NotificationDaemon daemon(bus, server);
    ASSERT_TRUE(daemon.owned()) << "dunst did not take the notifications name";
    ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    TestApplication application;
    const FreedesktopUserNotifications* notifications = withFocusNotices(application);
    ASSERT_NE(notifications, nullptr);
    EXPECT_TRUE(application.environment().focusNotificationsInstalled);
    EXPECT_TRUE(notifications->reachesSessionBus());
    FocusService& focus = *application.build().liveServices().focus();

    focus.toggle();
    ASSERT_TRUE(focus.running());
    ASSERT_TRUE(focus.session().notificationID.has_value());
    EXPECT_EQ(notifications->pendingIdentifiers(), QStringList{*focus.session().notificationID});
    EXPECT_FALSE(focus.status());
    // Pausing withdraws it again.
    focus.toggle();
    EXPECT_TRUE(notifications->pendingIdentifiers().isEmpty());
}

TEST(FocusNoticeDBus, WithoutASessionBusNothingIsScheduledAndNothingIsSaid)
{
    ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    TestApplication application;
    const FreedesktopUserNotifications* notifications = withFocusNotices(application);
    ASSERT_NE(notifications, nullptr);
    EXPECT_FALSE(application.environment().focusNotificationsInstalled);
    EXPECT_FALSE(notifications->reachesSessionBus());
    FocusService& focus = *application.build().liveServices().focus();

    focus.toggle();
    EXPECT_TRUE(focus.running()); // the timer itself works
    EXPECT_TRUE(notifications->pendingIdentifiers().isEmpty());
    EXPECT_FALSE(focus.status());
    focus.setAlerts(false);
    focus.setAlerts(true);
    EXPECT_FALSE(focus.status());
}

// The notices' connection is not part of the first frame: handing them to the
// application connects nothing; the delegate's connections, made once the dock
// is on screen, connect them, and the copy is then asked again whether it
// reaches the bus.
TEST(FocusNoticeDBus, TheNoticesConnectToTheBusOnlyWithTheDelegatesConnections)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    // The clients on the bus, dbus-send's own one among them.
    auto clients = [&bus] {
        return bus.send({QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus.ListNames")})
            .count(QStringLiteral("string \":"));
    };

    TestApplication application;
    const int before = clients();
    ASSERT_GE(before, 1);
    ApplicationRoot::addFocusNotices(application.environment());
    AppDelegateEnvironment& environment = application.environment();
    EXPECT_TRUE(environment.focusNotificationsInstalled) << "a bus address stands for the bus until then";
    EXPECT_EQ(clients(), before) << "no connection made with the notices";

    ASSERT_EQ(environment.connectOnceDockShows.size(), 1u);
    environment.connectOnceDockShows.front()();
    EXPECT_EQ(clients(), before + 1);
    ASSERT_TRUE(environment.focusNotificationsReachBus);
    EXPECT_TRUE(environment.focusNotificationsReachBus());
}
