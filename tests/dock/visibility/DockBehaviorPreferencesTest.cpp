#include "dock/visibility/DockBehaviorPreferences.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(DockBehaviorPreferencesTest, ReadsAutoHideWithItsDefault)
{
    struct Case {
        const char* name;
        QVariant stored; // invalid: absent
        bool autoHide;
    };
    const std::vector<Case> cases{
        {"absent", QVariant(), false},
        {"true", true, true},
        {"false", false, false},
        {"true as text", QStringLiteral("true"), true},
        {"not a Boolean", QStringLiteral("often"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        defaults.setValue(QStringLiteral("autoHideDock"), c.stored);
        EXPECT_EQ(DockBehaviorPreferences(defaults).autoHide, c.autoHide);
    }
}

TEST(DockBehaviorPreferencesTest, SpaceCoverageMigrationRunsOnce)
{
    MemoryUserDefaults defaults;
    defaults.setValue(QStringLiteral("dockSpacePolicy"), QStringLiteral("active"));
    defaults.setValue(QStringLiteral("dockDisplayPolicy"), QStringLiteral("primary"));

    DockBehaviorPreferences::migrateSpaceCoverage(defaults);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dockSpacePolicy")), QStringLiteral("all"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dockDisplayPolicy")), QStringLiteral("edge"));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("dockSpaceCoverageVersion")), 1);

    // The user's later choice survives the next launch.
    defaults.setValue(QStringLiteral("dockSpacePolicy"), QStringLiteral("active"));
    DockBehaviorPreferences::migrateSpaceCoverage(defaults);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dockSpacePolicy")), QStringLiteral("active"));
}

TEST(DockBehaviorPreferencesTest, RevealMigrationKeepsAStoredDelayAndMarksBothMigrations)
{
    struct Case {
        const char* name;
        QVariant stored;
        QVariant expected;
    };
    const std::vector<Case> cases{
        {"absent", QVariant(), 0.28},
        {"stored", 1.5, 1.5},
        {"stored as text", QStringLiteral("slow"), QStringLiteral("slow")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        defaults.setValue(QStringLiteral("dockRevealDelay"), c.stored);
        DockBehaviorPreferences::migrateRevealResponsiveness(defaults);
        EXPECT_EQ(defaults.value(QStringLiteral("dockRevealDelay")), c.expected);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("fastFullscreenRevealMigrated")), true);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("comfortableFullscreenRevealMigrated")), true);
    }
}

} // namespace
