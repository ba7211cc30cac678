// Monitor counts of real X servers (Xvfb, started by the test itself).
#include "platform/linux/X11Monitors.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::XServer;

TEST(X11Monitors, CountsEveryScreenOfTheDisplay)
{
    XServer one(XServer::WindowManager::none);
    ASSERT_FALSE(one.display().isEmpty()) << "Xvfb did not start";
    EXPECT_EQ(X11Monitors::count(one.display()), 1);

    XServer two(XServer::WindowManager::none, {QStringLiteral("1024x768x24"), QStringLiteral("800x600x24")});
    ASSERT_FALSE(two.display().isEmpty()) << "Xvfb did not start";
    EXPECT_EQ(X11Monitors::count(two.display()), 2);
    // Whichever screen the display name picks, the count is the display's.
    EXPECT_EQ(X11Monitors::count(two.display() + QStringLiteral(".1")), 2);
}

TEST(X11Monitors, NoDisplayHasNoMonitors)
{
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X65533")));
    EXPECT_EQ(X11Monitors::count(QStringLiteral(":65533")), 0);
}
