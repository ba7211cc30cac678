// Showing the desktop through a real window manager: openbox on a private
// Xvfb takes _NET_SHOWING_DESKTOP requests and the mode is read back.
#include "platform/linux/LinuxSystemControls.h"

#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

TEST(LinuxSystemControlsX11Test, showingTheDesktopIsSetAndReadBack)
{
    XServer server(XServer::WindowManager::openbox);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, {server.display(), QString(), QString(), QString()});

    // openbox announces itself before it publishes the mode, and takes
    // requests only a little later still.
    ASSERT_TRUE(waitUntil([&] { return controls.showingDesktop().isDone(); }));
    EXPECT_EQ(controls.showingDesktop(), SystemControlAnswer<bool>::done(false));
    SystemControlAnswer<bool> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = controls.setShowingDesktop(true)).isDone(); }, 15000));
    EXPECT_EQ(shown, SystemControlAnswer<bool>::done(true));
    EXPECT_EQ(controls.showingDesktop(), SystemControlAnswer<bool>::done(true));
    EXPECT_EQ(controls.setShowingDesktop(false), SystemControlAnswer<bool>::done(false));
    EXPECT_EQ(controls.showingDesktop(), SystemControlAnswer<bool>::done(false));
}

TEST(LinuxSystemControlsX11Test, withoutAWindowManagerShowingTheDesktopIsUnavailable)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, {server.display(), QString(), QString(), QString()});
    EXPECT_EQ(controls.showingDesktop().outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.setShowingDesktop(true).outcome, SystemControlOutcome::unavailable);

    // No display at all.
    LinuxSystemControls nowhere(LinuxSystemControls::Programs{}, {QStringLiteral(":9999"), QString(), QString(), QString()});
    EXPECT_EQ(nowhere.setShowingDesktop(true).outcome, SystemControlOutcome::unavailable);
}
