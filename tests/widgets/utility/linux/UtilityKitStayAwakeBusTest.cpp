// Staying awake through the desktop's own backend: with logind on the
// system bus and no screen saver on the session's, a tap holds one of
// logind's idle inhibitors until it is turned off; with neither service the
// kit says that staying awake is not available, in its own words, and the
// 15-minute hold never reads "Failed" for a service that is merely missing.
#include "widgets/utility/UtilityKit.h"

#include "platform/linux/LinuxSystemControls.h"
#include "support/MockedLogind.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The inhibitors PierLane holds on the mocked logind, as "what why mode".
QStringList pierLaneInhibitors(const MockedLogind& logind)
{
    QStringList held;
    for (const QStringList& inhibitor : logind.inhibitors()) {
        if (inhibitor.value(1) == QStringLiteral("PierLane") || inhibitor.size() == 1)
            held << QStringList{inhibitor.value(0), inhibitor.value(2), inhibitor.value(3)}.join(u' ');
    }
    return held;
}

} // namespace

TEST(UtilityKitStayAwakeBusTest, aTapHoldsLogindsIdleInhibitorUntilTurnedOff)
{
    MockedLogind logind;
    ASSERT_EQ(logind.missing(), "");
    // The session has no bus of its own (so no screen saver), and the system
    // bus the switches find by themselves is the mock's.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ScopedEnvironment noSession("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment ownRuntime("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    ScopedEnvironment system("DBUS_SYSTEM_BUS_ADDRESS", logind.address().toUtf8());

    UtilityKit kit;
    kit.setSystemControls(std::make_shared<LinuxSystemControls>(LinuxSystemControls::Programs{}));
    kit.setStayAwake(true);
    EXPECT_TRUE(kit.stayAwake());
    EXPECT_EQ(kit.actionStatus(UtilityKit::Action::stayAwake), QString());
    EXPECT_EQ(pierLaneInhibitors(logind), QStringList{QStringLiteral("idle PierLane Stay Awake block")});

    kit.setStayAwake(false);
    EXPECT_FALSE(kit.stayAwake());
    EXPECT_TRUE(waitUntil([&] { return pierLaneInhibitors(logind).isEmpty(); }, 10000))
        << pierLaneInhibitors(logind).join(u',').toStdString();

    kit.startCaffeinate();
    EXPECT_EQ(kit.caffeinateStatus(), QStringLiteral("Awake 15m"));
    EXPECT_EQ(pierLaneInhibitors(logind), QStringList{QStringLiteral("idle PierLane 15-minute hold block")});
}

TEST(UtilityKitStayAwakeBusTest, withNeitherServiceTheKitSaysStayingAwakeIsNotAvailable)
{
    // A session bus and a system bus of the test's own, with nothing on them.
    PrivateSessionBus session;
    PrivateSessionBus system;
    ASSERT_FALSE(session.address().isEmpty() || system.address().isEmpty()) << "dbus-daemon did not start";
    ScopedEnvironment noSystemBus("DBUS_SYSTEM_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/pierlane-test-bus"));
    struct Case {
        const char* name;
        LinuxSystemControls::Endpoints endpoints;
    };
    const Case cases[] = {
        {"empty buses", {QString(), QString(), session.address(), system.address()}},
        {"no buses at all", {QString(), QString(), QStringLiteral("unix:path=/nonexistent/pierlane-session-bus"),
                             QStringLiteral("unix:path=/nonexistent/pierlane-system-bus")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        kit.setSystemControls(std::make_shared<LinuxSystemControls>(LinuxSystemControls::Programs{}, c.endpoints));
        kit.setStayAwake(true);
        EXPECT_FALSE(kit.stayAwake());
        EXPECT_EQ(kit.actionStatus(UtilityKit::Action::stayAwake),
                  QStringLiteral("Staying awake is not available on this system"));
        kit.startCaffeinate();
        EXPECT_EQ(kit.caffeinateStatus(), QStringLiteral("Not available on this system"));
    }
}
