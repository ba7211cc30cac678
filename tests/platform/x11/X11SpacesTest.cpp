// Runs against a real X server: Xvfb with openbox as the window manager,
// started by the test itself; the desktop is switched with xdotool.
#include "platform/linux/X11Spaces.h"
#include "platform/SpacesContract.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

// Asks for a desktop until the window manager shows it. openbox announces
// itself before it publishes its desktops, and a switch asked for in between
// can be dropped, so on a busy machine (two cores, a sanitizer run) a single
// request can be lost for good.
bool switchUntilShown(const XServer& server, X11Spaces& probe, quint64 desktop)
{
    for (int attempt = 0; attempt < 15; ++attempt) {
        if (!server.setDesktop(int(desktop)))
            return false;
        if (waitUntil([&] { return probe.currentSpace() == desktop; }, 1000))
            return true;
    }
    return false;
}

// Waits until openbox has its desktops and switches between them.
void waitForOpenboxDesktops(const XServer& server)
{
    X11Spaces probe(server.display());
    ASSERT_TRUE(probe.open());
    ASSERT_TRUE(waitUntil([&] { return probe.currentSpace() == 0u; }, 15000));
    ASSERT_TRUE(switchUntilShown(server, probe, 1));
    ASSERT_TRUE(switchUntilShown(server, probe, 0));
}

} // namespace

TEST(X11Spaces, FollowsTheCurrentDesktopOfARealWindowManager)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    // openbox publishes its desktops once it has started. (The backend takes
    // the desktop it finds when it opens as the starting point; a desktop
    // that first appears later is no change.)
    ASSERT_NO_FATAL_FAILURE(waitForOpenboxDesktops(server));

    X11Spaces spaces(server.display());
    QList<quint32> notices;
    QObject::connect(&spaces, &Spaces::notified, [&](quint32 code) { notices.append(code); });

    ASSERT_TRUE(spaces.open());
    EXPECT_FALSE(spaces.registerNotification(Spaces::willChangeCode)); // X11 announces nothing ahead
    EXPECT_TRUE(spaces.registerNotification(Spaces::changedCode));
    EXPECT_TRUE(spaces.registerNotification(Spaces::changedAlternateCode));
    EXPECT_EQ(spaces.currentSpace(), 0u);

    ASSERT_TRUE(server.setDesktop(1));
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, 15000));
    EXPECT_EQ(spaces.currentSpace(), 1u);
    EXPECT_EQ(notices.first(), Spaces::changedCode);

    // Asking for the desktop it already shows is no change; the next real
    // change is announced once, so the repeat left nothing behind it.
    ASSERT_TRUE(server.setDesktop(1));
    ASSERT_TRUE(server.setDesktop(2));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 2 && spaces.currentSpace() == 2u; }, 15000));
    EXPECT_EQ(notices, (QList<quint32>{Spaces::changedCode, Spaces::changedCode}));

    // With only the second changed notice registered, that one is announced.
    spaces.removeNotification(Spaces::changedCode);
    ASSERT_TRUE(server.setDesktop(3));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 3; }, 15000));
    EXPECT_EQ(notices.last(), Spaces::changedAlternateCode);
    EXPECT_EQ(spaces.currentSpace(), 3u);

    // Closed: no current Space, no registrations.
    spaces.close();
    EXPECT_EQ(spaces.currentSpace(), std::nullopt);
    EXPECT_FALSE(spaces.registerNotification(Spaces::changedCode));

    // Reopening follows the desktop again.
    ASSERT_TRUE(spaces.open());
    ASSERT_TRUE(spaces.registerNotification(Spaces::changedCode));
    ASSERT_TRUE(server.setDesktop(0));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 4; }, 15000));
    EXPECT_EQ(notices.size(), 4);
    EXPECT_EQ(notices.last(), Spaces::changedCode);
    EXPECT_EQ(spaces.currentSpace(), 0u);
}

TEST(X11Spaces, FollowsTheCurrentSpaceAsEveryBackendDoes)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    // The window manager has its desktops and switches between them before
    // the table runs (on a busy machine openbox can take a while to start).
    ASSERT_NO_FATAL_FAILURE(waitForOpenboxDesktops(server));
    X11Spaces spaces(server.display());
    pierlane::testsupport::expectSpacesFollowTheCurrentSpace(
        spaces, [&server](quint64 space) { return server.setDesktop(int(space)); },
        [](const std::function<bool()>& condition) { return waitUntil(condition, 15000); });
}
