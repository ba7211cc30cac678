/*
 * Checks how the per-user data folder is found: an absolute XDG_DATA_HOME wins, then
 * `.local/share` below an absolute HOME, and with neither the answer is empty. The first test
 * walks a table and sets both variables anew for each case. The second replaces the answer through
 * an override held by `DataFolder` itself, so it has to clear that override before it ends or
 * later tests in the process would see it.
 */
#include "platform/DataFolder.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;

TEST(DataFolder, AbsoluteOrNothing)
{
    // `nullopt` stands for an unset variable and "" for one that is set but empty; both send the
    // lookup on to HOME.
    struct Case {
        const char* name;
        std::optional<QByteArray> dataHome;
        std::optional<QByteArray> home;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"data home set", "/srv/data", "/home/ann", QStringLiteral("/srv/data/PierLane")},
        {"data home with trailing and double slashes", "/srv//data/", "/home/ann", QStringLiteral("/srv/data/PierLane")},
        {"data home unset", std::nullopt, "/home/ann", QStringLiteral("/home/ann/.local/share/PierLane")},
        {"data home empty", "", "/home/ann", QStringLiteral("/home/ann/.local/share/PierLane")},
        {"relative data home is ignored", "relative/data", "/home/ann", QStringLiteral("/home/ann/.local/share/PierLane")},
        {"relative data home and relative home", "relative/data", "home/ann", std::nullopt},
        {"no data home, no home", std::nullopt, std::nullopt, std::nullopt},
        {"no data home, empty home", std::nullopt, "", std::nullopt},
        {"no data home, relative home", std::nullopt, "./ann", std::nullopt},
        {"root home", std::nullopt, "/", QStringLiteral("/.local/share/PierLane")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(DataFolder::applicationSupport(), c.expected);
    }
}

TEST(DataFolder, TestsCanOverrideIt)
{
    // Kept for the comparison after `clearOverride`; the test needs surroundings that yield a
    // folder.
    const std::optional<QString> fromEnvironment = DataFolder::applicationSupport();
    ASSERT_TRUE(fromEnvironment.has_value());

    DataFolder::setOverride(QStringLiteral("/tmp/elsewhere/PierLane"));
    EXPECT_EQ(DataFolder::applicationSupport(), QStringLiteral("/tmp/elsewhere/PierLane"));
    // An override of `nullopt` still counts as one: the answer becomes empty and does not fall
    // back to the environment.
    DataFolder::setOverride(std::nullopt);
    EXPECT_EQ(DataFolder::applicationSupport(), std::nullopt);
    DataFolder::setOverride(QStringLiteral("relative/PierLane"));
    EXPECT_EQ(DataFolder::applicationSupport(), std::nullopt);

    DataFolder::clearOverride();
    EXPECT_EQ(DataFolder::applicationSupport(), fromEnvironment);
}
