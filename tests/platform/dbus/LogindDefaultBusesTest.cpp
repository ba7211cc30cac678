// The login session over the process's own system and session buses (no
// address given, as the application makes it) reads and follows logind and
// holds its sleep delays there. The test runs itself again as a child whose
// buses are a dbus-daemon of the test's own with logind as python-dbusmock
// plays it, so that the machine's own buses are never asked: the process's
// shared buses are those the environment names when they are first used.
#include "platform/linux/LogindSessionState.h"
#include "support/MockedLogind.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

const char* childMark = "PIERLANE_LOGIND_DEFAULT_BUSES_CHILD";
const QString childSession = QStringLiteral("c9");

// The child: the shared buses are the parent's private one.
void runAsChild()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    // Never the machine's own bus: the child runs only where the parent
    // named its private one for both.
    ASSERT_FALSE(address.isEmpty());
    ASSERT_EQ(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), address);

    LogindSessionState::Options options;
    options.sessionId = childSession;
    options.displayName = QStringLiteral(":none");
    LogindSessionState session(options);
    ASSERT_TRUE(waitUntil([&] { return session.ready(); }, 10000));
    // Read at start from the session's object, which the parent locked.
    EXPECT_TRUE(session.conditions().locked);
    EXPECT_FALSE(session.conditions().sleeping);

    std::unique_ptr<SleepDelayLock> delay = session.delaySleep(QStringLiteral("Saving the screen recording"));
    ASSERT_NE(delay, nullptr);
    // Asked over the same shared bus, which is the parent's private one.
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QList<QStringList> held{MockedLogind::sleepDelayOf(QStringLiteral("Saving the screen recording"))};
    EXPECT_TRUE(waitUntil([&] { return MockedLogind::inhibitorsOver(bus) == held; }, 10000));
    delay.reset();
    EXPECT_TRUE(waitUntil([&] { return MockedLogind::inhibitorsOver(bus).isEmpty(); }, 10000));
}

} // namespace

TEST(LogindDefaultBuses, TheProcesssOwnBusesAreReadFollowedAndHoldTheDelays)
{
    if (qEnvironmentVariableIsSet(childMark)) {
        runAsChild();
        return;
    }
    MockedLogind logind;
    const std::string missing = logind.missing();
    ASSERT_TRUE(missing.empty()) << missing;
    const QDBusMessage added = logind.call(MockedLogind::path, MockedLogind::mock, QStringLiteral("AddSession"),
                                           {childSession, QStringLiteral("seat0"), 1000u, QStringLiteral("pier"), true});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    const QString sessionPath = added.arguments().value(0).toString();
    ASSERT_EQ(logind.call(sessionPath, LogindSessionState::sessionInterface, QStringLiteral("SetLockedHint"), {true})
                  .type(),
              QDBusMessage::ReplyMessage);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), logind.address());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), logind.address());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LogindDefaultBuses.TheProcesssOwnBusesAreReadFollowedAndHoldTheDelays")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
