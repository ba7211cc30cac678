// The notch's tool tabs on a real X server with openbox, used as a new user
// would: the notch opened by hovering, the Home, Agents and Mirror tabs
// chosen from its tab row, the calendar card leading to the Events tab, and
// the mirror on a machine without a camera saying so and offering a retry.
// A screen reader (AT-SPI) reads what each tab shows, and no tab says it is
// not available.

#include "app/x11/ShellOnXServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class NotchToolTabsX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(shell.missing(), std::string()); }

    bool hears(const QString& text, int timeout = 15000)
    {
        if (shell.hears(text, timeout))
            return true;
        ADD_FAILURE() << "not heard: " << text.toStdString() << "\n" << shell.heard();
        return false;
    }

    ScreenReadShell shell;
};

} // namespace

TEST_F(NotchToolTabsX11, EachToolTabShowsItsContent)
{
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true}}));
    ASSERT_TRUE(movePointerLikeAMouse(shell.server, 512, 2));
    ASSERT_TRUE(hears(QStringLiteral("All notch tools")));

    ASSERT_TRUE(shell.clickOn(QStringLiteral("Home")));
    for (const char* name : {"Open music", "Previous track", "Play music", "Next track", "Open Events calendar",
                             "Your music", "Play something you love."})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 10000)) << name;
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Open Events calendar")));
    for (const char* name : {"Upcoming", "Open Calendar", "Connect Calendar"})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 10000)) << name;

    ASSERT_TRUE(shell.clickOn(QStringLiteral("Agents")));
    for (const char* name : {"LOCAL / AUTO", "Details", "Refresh", "Codex, unavailable tokens"})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 10000)) << name;

    ASSERT_TRUE(shell.clickOn(QStringLiteral("Mirror")));
    EXPECT_TRUE(hears(QStringLiteral("Camera mirror"), 10000));
    ASSERT_TRUE(hears(QStringLiteral("Start Camera"), 10000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Start Camera")));
    EXPECT_TRUE(hears(QStringLiteral("No camera found. Connect one and try again."), 15000));
    EXPECT_TRUE(hears(QStringLiteral("Try Again"), 10000));

    EXPECT_FALSE(shell.hears(QStringLiteral("is not available yet"), 500)) << shell.heard();
}
