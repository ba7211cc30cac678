// The capture session guard over the Linux session backend, against logind
// and the GNOME screen saver as python-dbusmock plays them: logind on a
// dbus-daemon of the test's own standing in for the system bus, the screen
// saver on a private session bus. The machine's own buses are never touched.
// The displays' DPMS level is read from an X server of the test's own.

#include "clipboard/ClipboardManagerSessionGuard.h"

#include "platform/linux/LogindSessionState.h"
#include "platform/x11/XServer.h"
#include "support/DbusMockService.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <xcb/dpms.h>

#include <functional>
#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Guard = ClipboardManagerSessionGuard;

// The extra interface python-dbusmock puts on its objects, used to add sessions, change properties
// and send signals that the real service offers no call for.
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString gnomeSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString gnomeSaverPath = QStringLiteral("/org/gnome/ScreenSaver");
// Given both to the mocked logind and to the backend's options; the two must match for the backend
// to find the session.
const QString sessionId = QStringLiteral("c7");

// logind and the screen saver on their buses, with one login session, and
// the calls that change them the way the system would.
class MockedSession {
public:
    // The parameters go to the logind mock as it starts, which lets a test have PreparingForSleep
    // set before anything reads it.
    explicit MockedSession(const QJsonObject& logindParameters = {})
        : m_logind(m_systemBus, QStringLiteral("logind"), true, logindParameters)
        , m_saver(m_sessionBus, QStringLiteral("gnome_screensaver"), false)
    {
        // Qt keeps D-Bus connections by name for the whole process, so a fresh suffix keeps one
        // rig from picking up the connection of another, for example in the loop that builds one
        // rig per case.
        const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_systemDriver = QStringLiteral("guard-test-system-") + unique;
        m_sessionDriver = QStringLiteral("guard-test-session-") + unique;
        QDBusConnection::connectToBus(m_systemBus.address(), m_systemDriver);
        QDBusConnection::connectToBus(m_sessionBus.address(), m_sessionDriver);
    }
    // The body of a destructor runs before the members are destroyed, so both connections are
    // closed while their buses still exist.
    ~MockedSession()
    {
        QDBusConnection::disconnectFromBus(m_systemDriver);
        QDBusConnection::disconnectFromBus(m_sessionDriver);
    }

    // What did not start; empty when everything did.
    std::string missing() const
    {
        // The buses are checked first, as a mock cannot come up on a bus that is not there and the
        // message would then blame the wrong program.
        if (m_systemBus.address().isEmpty() || m_sessionBus.address().isEmpty())
            return "dbus-daemon did not start";
        if (!m_logind.ready(m_systemBus, LogindSessionState::loginService)
            || !m_saver.ready(m_sessionBus, gnomeSaver))
            return "python3-dbusmock is needed (scripts/setup installs it)";
        return {};
    }

    // Has to succeed before setLockedHint, lockSignal or setActive is used, because they address
    // the session by the path stored here.
    bool addSession(bool active)
    {
        // The user id is written 1000u so that it is sent as an unsigned D-Bus integer; a plain
        // 1000 would go out as a signed one.
        const QDBusMessage reply = call(true, LogindSessionState::loginPath, mockInterface, QStringLiteral("AddSession"),
                                        {sessionId, QStringLiteral("seat0"), 1000u, QStringLiteral("pier"), active});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;
        // value(0) gives an invalid QVariant for a reply without arguments, which turns into an
        // empty path and so into false.
        m_sessionPath = reply.arguments().value(0).toString();
        return !m_sessionPath.isEmpty();
    }

    // The session's screen locker sets the hint.
    bool setLockedHint(bool locked)
    {
        return ok(call(true, m_sessionPath, LogindSessionState::sessionInterface, QStringLiteral("SetLockedHint"),
                       {locked}));
    }
    // logind asks the session to lock or unlock (the Lock or Unlock signal).
    bool lockSignal(bool lock)
    {
        return ok(call(true, m_sessionPath, LogindSessionState::sessionInterface,
                       lock ? QStringLiteral("Lock") : QStringLiteral("Unlock"), {}));
    }
    bool prepareForSleep(bool start)
    {
        // Only the signal is sent. Its signature b announces a single boolean, true before sleep
        // and false after waking, and the list carries that value wrapped as a variant.
        return ok(call(true, LogindSessionState::loginPath, mockInterface, QStringLiteral("EmitSignal"),
                       {LogindSessionState::managerInterface, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
                        QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(start))})}));
    }
    // Another session on the seat becomes the active one, or this one again.
    bool setActive(bool active)
    {
        // Goes through the mock interface, since Active is a property that logind itself decides.
        return ok(call(true, m_sessionPath, mockInterface, QStringLiteral("UpdateProperties"),
                       {LogindSessionState::sessionInterface,
                        QVariant::fromValue(QVariantMap{{QStringLiteral("Active"), active}})}));
    }
    bool setScreenSaver(bool active)
    {
        // The only change that goes to the session bus; the other calls go to the mocked logind.
        return ok(call(false, gnomeSaverPath, gnomeSaver, QStringLiteral("SetActive"), {active}));
    }

    // Points the backend at the two private buses and the mocked session, so nothing is taken from
    // the machine's own. The display name is left for a test to fill in.
    LogindSessionState::Options options() const
    {
        LogindSessionState::Options options;
        options.systemBusAddress = m_systemBus.address();
        options.sessionBusAddress = m_sessionBus.address();
        options.sessionId = sessionId;
        return options;
    }

private:
    // The flag picks the service and the connection together, so a call cannot reach one service
    // over the other's bus.
    QDBusMessage call(bool system, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            system ? LogindSessionState::loginService : gnomeSaver, path, interface, method);
        message.setArguments(arguments);
        // Waits up to 10 seconds for the reply. A timeout comes back as an error message, which ok
        // and addSession turn into false.
        return QDBusConnection(system ? m_systemDriver : m_sessionDriver).call(message, QDBus::Block, 10000);
    }
    static bool ok(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

    // The order matters: the mocks are constructed with the buses and so must come after them, and
    // being destroyed in reverse they are gone before the buses are.
    PrivateSessionBus m_systemBus;
    PrivateSessionBus m_sessionBus;
    DbusMockService m_logind;
    DbusMockService m_saver;
    QString m_systemDriver;
    QString m_sessionDriver;
    QString m_sessionPath;
};

// The backend and a guard over it, recording the verdicts.
struct GuardOverBus {
    // The callback captures this, so the rig must stay where it was built; a copy or move would
    // leave the guard reporting into the old object.
    explicit GuardOverBus(const LogindSessionState::Options& options)
        : state(options)
        , guard(state, Guard::PresentationMode{}, [this](bool pause) { reports.append(pause); })
    {
    }

    // Waits until the guard made `count` reports in all.
    bool reportsReach(qsizetype count) const
    {
        // The count is a total since construction, not a number of new reports, so callers add to
        // the size they saw before. It returns false if the reports do not come within 15 seconds.
        return waitUntil([&] { return reports.size() >= count; }, 15000);
    }

    // The guard uses both the state and the list, so it is declared last: it is built after them
    // and destroyed before them.
    LogindSessionState state;
    QList<bool> reports;
    Guard guard;
};

// The variable is changed by a fixture member, so the change is in place before a test body runs
// and lasts until the body has ended.
class ClipboardManagerSessionGuardBusTest : public ::testing::Test {
protected:
    // The displays' DPMS level is not part of these tests: no X display.
    ScopedEnvironment m_noDisplay{"DISPLAY", std::nullopt};
};

} // namespace

// Each case sets its conditions before the backend exists, so no signal can announce them and they
// have to be read at start.
TEST_F(ClipboardManagerSessionGuardBusTest, TheFirstVerdictComesFromTheStatesReadAtStart)
{
    struct Case {
        const char* name;
        QJsonObject logindParameters;
        bool active;
        bool lockedHint;
        bool screenSaver;
        bool pause;
        QSet<QString> reasons;
    };
    // The locked hint and the screen saver lead to the same reason, so the guard does not tell
    // them apart.
    const Case cases[] = {
        {"awake, active and unlocked", {}, true, false, false, false, {}},
        {"the session is locked", {}, true, true, false, true, {Guard::lockReason}},
        {"the machine prepares for sleep", {{QStringLiteral("PreparingForSleep"), true}}, true, false, false, true,
         {Guard::sleepReason}},
        {"another session is the active one", {}, false, false, false, true, {Guard::sessionReason}},
        {"the screen saver is on", {}, true, false, true, true, {Guard::lockReason}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MockedSession mocked(c.logindParameters);
        ASSERT_EQ(mocked.missing(), "");
        ASSERT_TRUE(mocked.addSession(c.active));
        if (c.lockedHint) {
            ASSERT_TRUE(mocked.setLockedHint(true));
        }
        if (c.screenSaver) {
            ASSERT_TRUE(mocked.setScreenSaver(true));
        }

        // Created last, after every change to the mocks; created earlier, it could report once for
        // the old state and again for the new.
        GuardOverBus rig(mocked.options());
        ASSERT_TRUE(rig.reportsReach(1));
        EXPECT_TRUE(rig.state.ready());
        // Comparing the whole list also rules out a passing false before the true of a paused
        // case.
        EXPECT_EQ(rig.reports, QList<bool>{c.pause});
        EXPECT_EQ(rig.guard.inactiveReasons(), c.reasons);
    }
}

TEST_F(ClipboardManagerSessionGuardBusTest, SleepLockSessionAndScreenSaverChangesReachTheGuard)
{
    MockedSession mocked;
    ASSERT_EQ(mocked.missing(), "");
    ASSERT_TRUE(mocked.addSession(true));
    GuardOverBus rig(mocked.options());
    ASSERT_TRUE(rig.reportsReach(1));
    // Starting from a single false is what the steps and the report counts further down build on.
    ASSERT_EQ(rig.reports, QList<bool>{false});

    struct Step {
        const char* what;
        std::function<bool()> act;
        bool pause;
        QSet<QString> reasons;
    };
    // The steps come in pairs that set a condition and clear it again. Each step therefore flips
    // the verdict and gives exactly one report, and every pair starts with no reasons left over.
    const Step steps[] = {
        {"prepare for sleep", [&] { return mocked.prepareForSleep(true); }, true, {Guard::sleepReason}},
        {"woken", [&] { return mocked.prepareForSleep(false); }, false, {}},
        {"locked hint set", [&] { return mocked.setLockedHint(true); }, true, {Guard::lockReason}},
        {"locked hint cleared", [&] { return mocked.setLockedHint(false); }, false, {}},
        {"Lock signal", [&] { return mocked.lockSignal(true); }, true, {Guard::lockReason}},
        {"Unlock signal", [&] { return mocked.lockSignal(false); }, false, {}},
        {"screen saver on", [&] { return mocked.setScreenSaver(true); }, true, {Guard::lockReason}},
        {"screen saver off", [&] { return mocked.setScreenSaver(false); }, false, {}},
        {"session no longer active", [&] { return mocked.setActive(false); }, true, {Guard::sessionReason}},
        {"session active again", [&] { return mocked.setActive(true); }, false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the change is made, so a report that arrives while the call is still
        // running is counted as well.
        const qsizetype before = rig.reports.size();
        ASSERT_TRUE(step.act());
        ASSERT_TRUE(rig.reportsReach(before + 1)) << "no verdict came";
        EXPECT_EQ(rig.reports.last(), step.pause);
        EXPECT_EQ(rig.guard.inactiveReasons(), step.reasons);
    }

    // Two reasons at once: the verdict holds until both are gone, and the
    // change in between reports nothing.
    ASSERT_TRUE(mocked.setLockedHint(true));
    // One report at start and ten from the steps make 11, so the lock brings the twelfth. A step
    // added to the table shifts this number and the ones below.
    ASSERT_TRUE(rig.reportsReach(12));
    ASSERT_TRUE(mocked.prepareForSleep(true));
    // A second reason leaves the verdict at pause and brings no report to wait for, so the guard's
    // own set of reasons is watched instead.
    ASSERT_TRUE(waitUntil([&] { return rig.guard.inactiveReasons().size() == 2; }, 15000));
    ASSERT_TRUE(mocked.setLockedHint(false));
    // Waiting here keeps the two removals apart, so the state with only the sleep reason is really
    // reached before the machine wakes.
    ASSERT_TRUE(waitUntil([&] { return rig.guard.inactiveReasons() == QSet<QString>{Guard::sleepReason}; }, 15000));
    ASSERT_TRUE(mocked.prepareForSleep(false));
    ASSERT_TRUE(rig.reportsReach(13));
    // Index 10 is the false of the last step, 11 the true of the lock and 12 the false once both
    // reasons are gone. A report for the change in between would show up as an extra entry.
    EXPECT_EQ(rig.reports.mid(10), (QList<bool>{false, true, false}));
}

// Needs no bus or display, as the rule is a plain function of three values, and so does without
// the fixture.
TEST(LogindSessionStateDisplay, OnlyALowerPowerLevelWithDpmsOnCountsAsAsleep)
{
    struct Case {
        bool capable;
        bool enabled;
        quint16 level;
        bool asleep;
    };
    // The rows with OFF show that the level counts only when DPMS is both available and switched
    // on. Level 7 is none of the four DPMS levels and must count as awake, so a test for anything
    // other than ON would be wrong.
    const Case cases[] = {
        {true, true, XCB_DPMS_DPMS_MODE_ON, false},      {true, true, XCB_DPMS_DPMS_MODE_STANDBY, true},
        {true, true, XCB_DPMS_DPMS_MODE_SUSPEND, true},  {true, true, XCB_DPMS_DPMS_MODE_OFF, true},
        {true, false, XCB_DPMS_DPMS_MODE_OFF, false},    {false, true, XCB_DPMS_DPMS_MODE_OFF, false},
        {true, true, 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogindSessionState::displayAsleep(c.capable, c.enabled, c.level), c.asleep)
            << c.capable << c.enabled << " level " << c.level;
    }
}

TEST_F(ClipboardManagerSessionGuardBusTest, AnXDisplayWithoutDpmsNeverCountsAsAsleep)
{
    // Xvfb has no DPMS extension: the first read finds none, the state is
    // ready and the displays stay awake.
    XServer server(XServer::WindowManager::none);
    // Checked first, because an empty name would leave the backend without a display and the test
    // would pass without trying anything.
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    MockedSession mocked;
    ASSERT_EQ(mocked.missing(), "");
    ASSERT_TRUE(mocked.addSession(true));
    LogindSessionState::Options options = mocked.options();
    // Named in the options because the fixture has taken DISPLAY out of the environment.
    options.displayName = server.display();
    GuardOverBus rig(options);
    // A report has to arrive even though DPMS is missing; if the backend kept waiting for a level,
    // this would time out.
    ASSERT_TRUE(rig.reportsReach(1));
    EXPECT_TRUE(rig.state.ready());
    EXPECT_FALSE(rig.state.conditions().displayAsleep);
    EXPECT_EQ(rig.reports, QList<bool>{false});
}
