// The login session's sleep delays are logind delay inhibitors, against
// logind as python-dbusmock plays it on a dbus-daemon of the test's own
// standing in for the system bus (the machine's own buses are never asked):
// each delay is one inhibitor, held from logind's answer until it is
// released, when every copy of its descriptor is closed.
#include "platform/linux/LogindSessionState.h"
#include "support/DbusMockService.h"
#include "support/TestEnvironment.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// What, who, why and mode of each inhibitor the mocked logind holds, or
// "unreadable" when it cannot be asked.
QList<QStringList> heldInhibitors(const QString& connection)
{
    QDBusMessage call = QDBusMessage::createMethodCall(LogindSessionState::loginService, LogindSessionState::loginPath,
                                                       LogindSessionState::managerInterface,
                                                       QStringLiteral("ListInhibitors"));
    const QDBusMessage reply = QDBusConnection(connection).call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {{QStringLiteral("unreadable")}};
    QList<QStringList> held;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        held.append({what, who, why, mode});
    }
    list.endArray();
    return held;
}

QStringList delayFor(const QString& reason)
{
    return {QStringLiteral("sleep"), QStringLiteral("PierLane"), reason, QStringLiteral("delay")};
}

} // namespace

TEST(LogindSleepDelay, EachDelayIsAnInhibitorHeldUntilItIsReleased)
{
    PrivateSessionBus bus;
    DbusMockService logind(bus, QStringLiteral("logind"), true);
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ASSERT_TRUE(logind.ready(bus, LogindSessionState::loginService))
        << "python3-dbusmock is needed (scripts/setup installs it)";
    const QString driver = QStringLiteral("sleep-delay-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QDBusConnection::connectToBus(bus.address(), driver).isConnected());

    LogindSessionState::Options options;
    options.systemBusAddress = bus.address();
    options.sessionBusAddress = bus.address();
    // No display: nothing but the buses is asked.
    options.displayName = QStringLiteral(":none");
    {
        LogindSessionState session(options);
        ASSERT_TRUE(waitUntil([&] { return session.ready(); }, 10000));
        EXPECT_EQ(heldInhibitors(driver), QList<QStringList>());

        std::unique_ptr<SleepDelayLock> saving = session.delaySleep(QStringLiteral("Saving the screen recording"));
        ASSERT_NE(saving, nullptr);
        std::unique_ptr<SleepDelayLock> other = session.delaySleep(QStringLiteral("Another reason"));
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(waitUntil([&] { return heldInhibitors(driver).size() == 2; }, 10000));
        // Held past logind's answer: the answer's own descriptor is gone,
        // ours keeps the inhibitor.
        spinFor(300);
        EXPECT_EQ(heldInhibitors(driver), (QList<QStringList>{delayFor(QStringLiteral("Saving the screen recording")),
                                                              delayFor(QStringLiteral("Another reason"))}));

        // Each goes on its own.
        saving.reset();
        EXPECT_TRUE(waitUntil([&] { return heldInhibitors(driver).size() == 1; }, 10000));
        EXPECT_EQ(heldInhibitors(driver), QList<QStringList>{delayFor(QStringLiteral("Another reason"))});
        other.reset();
        EXPECT_TRUE(waitUntil([&] { return heldInhibitors(driver).isEmpty(); }, 10000));

        // Released before logind answered: it never holds.
        session.delaySleep(QStringLiteral("Gone at once")).reset();
        spinFor(500);
        EXPECT_TRUE(waitUntil([&] { return heldInhibitors(driver).isEmpty(); }, 10000)) << heldInhibitors(driver).size();
    }

    // Without a system bus there is nothing to delay a sleep with.
    LogindSessionState::Options unreachable = options;
    unreachable.systemBusAddress = QStringLiteral("unix:path=") + privateRoot() + QStringLiteral("/no-such-bus");
    LogindSessionState without(unreachable);
    EXPECT_EQ(without.delaySleep(QStringLiteral("Saving the screen recording")), nullptr);
    QDBusConnection::disconnectFromBus(driver);
}
