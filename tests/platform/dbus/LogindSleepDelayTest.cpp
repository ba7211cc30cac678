// The login session's sleep delays are logind delay inhibitors, against
// logind as python-dbusmock plays it on a dbus-daemon of the test's own
// standing in for the system bus (the machine's own buses are never asked):
// each delay is one inhibitor, held from logind's answer until it is
// released, when every copy of its descriptor is closed.
#include "platform/linux/LogindSessionState.h"
#include "support/MockedLogind.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(LogindSleepDelay, EachDelayIsAnInhibitorHeldUntilItIsReleased)
{
    MockedLogind logind;
    const std::string missing = logind.missing();
    ASSERT_TRUE(missing.empty()) << missing;

    LogindSessionState::Options options;
    options.systemBusAddress = logind.address();
    options.sessionBusAddress = logind.address();
    // No display: nothing but the buses is asked.
    options.displayName = QStringLiteral(":none");
    {
        LogindSessionState session(options);
        ASSERT_TRUE(waitUntil([&] { return session.ready(); }, 10000));
        EXPECT_EQ(logind.inhibitors(), QList<QStringList>());

        std::unique_ptr<SleepDelayLock> saving = session.delaySleep(QStringLiteral("Saving the screen recording"));
        ASSERT_NE(saving, nullptr);
        std::unique_ptr<SleepDelayLock> other = session.delaySleep(QStringLiteral("Another reason"));
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(waitUntil([&] { return logind.inhibitors().size() == 2; }, 10000));
        // Held past logind's answer: the answer's own descriptor is gone,
        // ours keeps the inhibitor.
        spinFor(300);
        EXPECT_EQ(logind.inhibitors(), (QList<QStringList>{MockedLogind::sleepDelayOf(QStringLiteral("Saving the screen recording")),
                                                              MockedLogind::sleepDelayOf(QStringLiteral("Another reason"))}));

        // Each goes on its own.
        saving.reset();
        EXPECT_TRUE(waitUntil([&] { return logind.inhibitors().size() == 1; }, 10000));
        EXPECT_EQ(logind.inhibitors(), QList<QStringList>{MockedLogind::sleepDelayOf(QStringLiteral("Another reason"))});
        other.reset();
        EXPECT_TRUE(waitUntil([&] { return logind.inhibitors().isEmpty(); }, 10000));

        // Released before logind answered: it never holds.
        session.delaySleep(QStringLiteral("Gone at once")).reset();
        spinFor(500);
        EXPECT_TRUE(waitUntil([&] { return logind.inhibitors().isEmpty(); }, 10000)) << logind.inhibitors().size();
    }

    // Without a system bus there is nothing to delay a sleep with.
    LogindSessionState::Options unreachable = options;
    unreachable.systemBusAddress = QStringLiteral("unix:path=") + privateRoot() + QStringLiteral("/no-such-bus");
    LogindSessionState without(unreachable);
    EXPECT_EQ(without.delaySleep(QStringLiteral("Saving the screen recording")), nullptr);
}
