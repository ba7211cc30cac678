/*
 * Checks the in-memory Spaces, which lets a test act as the window server, and the X11 one where
 * no server answers. A code has to be registered on an open object before a delivery reaches the
 * `notified` signal, and closing ends that. The in-memory one also runs through a shared set of
 * expectations, with a callback that makes the switch.
 */
#include "platform/linux/X11Spaces.h"
#include "platform/memory/MemorySpaces.h"
#include "platform/SpacesContract.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(MemorySpaces, RegistersAndDeliversLikeAWindowServer)
{
    MemorySpaces spaces;
    QList<quint32> notices;
    QObject::connect(&spaces, &Spaces::notified, [&](quint32 code) { notices.append(code); });

    EXPECT_FALSE(spaces.registerNotification(Spaces::changedCode)); // not open yet
    spaces.setRefusedCodes({Spaces::willChangeCode});
    ASSERT_TRUE(spaces.open());
    EXPECT_FALSE(spaces.registerNotification(Spaces::willChangeCode));
    EXPECT_TRUE(spaces.registerNotification(Spaces::changedCode));
    // Attempts are recorded even when they fail: the first was made before opening, the second was
    // refused.
    EXPECT_EQ(spaces.registrationAttempts(),
              (QList<quint32>{Spaces::changedCode, Spaces::willChangeCode, Spaces::changedCode}));

    EXPECT_FALSE(spaces.deliver(Spaces::willChangeCode));
    EXPECT_FALSE(spaces.deliver(Spaces::changedAlternateCode));
    EXPECT_TRUE(spaces.deliver(Spaces::changedCode));
    EXPECT_EQ(notices, QList<quint32>{Spaces::changedCode});

    spaces.removeNotification(Spaces::changedCode);
    EXPECT_FALSE(spaces.deliver(Spaces::changedCode));
    spaces.registerNotification(Spaces::changedCode);
    spaces.close();
    EXPECT_FALSE(spaces.isOpen());
    // The code was registered again just before closing, so it is the closing that stops this
    // delivery.
    EXPECT_FALSE(spaces.deliver(Spaces::changedCode));
    EXPECT_EQ(notices, QList<quint32>{Spaces::changedCode});

    spaces.setOpenSucceeds(false);
    EXPECT_FALSE(spaces.open());
    spaces.setCurrentSpace(7);
    // The Space can be set and read although opening has just failed.
    EXPECT_EQ(spaces.currentSpace(), 7u);
}

TEST(MemorySpaces, FollowsTheCurrentSpaceAsEveryBackendDoes)
{
    MemorySpaces spaces;
    spaces.setCurrentSpace(0);
    // A switch as a window server makes it: the Space changes, then both
    // changed notices go out to whoever registered them.
    auto switchTo = [&spaces](quint64 space) {
        spaces.setCurrentSpace(space);
        spaces.deliver(Spaces::changedCode);
        spaces.deliver(Spaces::changedAlternateCode);
        return true;
    };
    pierlane::testsupport::expectSpacesFollowTheCurrentSpace(
        spaces, switchTo, [](const std::function<bool()>& condition) { return pierlane::testsupport::waitUntil(condition); });
}

TEST(X11Spaces, CannotOpenWithoutAServer)
{
    // A display number no server listens on.
    X11Spaces spaces(QStringLiteral(":65000"));
    EXPECT_FALSE(spaces.registerNotification(Spaces::changedCode));
    EXPECT_FALSE(spaces.open());
    EXPECT_FALSE(spaces.registerNotification(Spaces::changedCode));
    // None, not 0: the Space is unknown.
    EXPECT_EQ(spaces.currentSpace(), std::nullopt);
    spaces.close(); // safe while closed
}
