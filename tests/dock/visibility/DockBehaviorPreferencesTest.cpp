/*
 * Stores raw values, builds DockBehaviorPreferences from them and compares the parsed result, then
 * runs the two migrations and reads the keys back. The preferences are a snapshot taken at
 * construction, so a test writes to the store first and reads afterwards. A missing or unusable
 * value falls back to its default, while a number out of range is clamped. The migrations work on
 * the store itself and leave marker keys behind in it.
 */
#include "dock/visibility/DockBehaviorPreferences.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

TEST(DockBehaviorPreferencesTest, ReadsAutoHideWithItsDefault)
{
    struct Case {
        const char* name;
        QVariant stored; // invalid: absent
        bool autoHide;
    };
    // Text is accepted if it spells a Boolean, so "true" reads as on. "often" does not, and gives
    // the default, off, just like a missing key.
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
        // Storing an invalid variant leaves the key absent, so the "absent" case needs no branch
        // of its own.
        defaults.setValue(QStringLiteral("autoHideDock"), c.stored);
        EXPECT_EQ(DockBehaviorPreferences(defaults).autoHide, c.autoHide);
    }
}

TEST(DockBehaviorPreferencesTest, ReadsThePoliciesByExactRawValue)
{
    struct Case {
        const char* name;
        QVariant space;   // invalid: absent
        QVariant display; // invalid: absent
        DockSpacePolicy expectedSpace;
        DockDisplayPolicy expectedDisplay;
    };
    // A policy word has to match exactly, case included: "Active" is not "active" and gives the
    // default, all. The number 1 and the Boolean true match no word either. The fallbacks are all
    // for the space and edge for the display.
    const std::vector<Case> cases{
        {"absent", QVariant(), QVariant(), DockSpacePolicy::all, DockDisplayPolicy::edge},
        {"the other values", QStringLiteral("active"), QStringLiteral("primary"), DockSpacePolicy::active,
         DockDisplayPolicy::primary},
        {"the default values", QStringLiteral("all"), QStringLiteral("edge"), DockSpacePolicy::all,
         DockDisplayPolicy::edge},
        {"wrong case", QStringLiteral("Active"), QStringLiteral("Primary"), DockSpacePolicy::all,
         DockDisplayPolicy::edge},
        {"unknown text", QStringLiteral("current"), QStringLiteral("center"), DockSpacePolicy::all,
         DockDisplayPolicy::edge},
        {"not text", 1, true, DockSpacePolicy::all, DockDisplayPolicy::edge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        defaults.setValue(DockBehaviorPreferences::spacePolicyKey, c.space);
        defaults.setValue(DockBehaviorPreferences::displayPolicyKey, c.display);
        const DockBehaviorPreferences preferences(defaults);
        EXPECT_EQ(preferences.space, c.expectedSpace);
        EXPECT_EQ(preferences.display, c.expectedDisplay);
    }
}

TEST(DockBehaviorPreferencesTest, ReadsTheDurationsAndSwitchesWithDefaultsAndClamps)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case stores one key but checks all three durations, so a value that leaked into a
    // neighbouring field would show. The fields not under test keep 0.5, 0.28 and 0.22.
    struct Case {
        const char* name;
        const char* key;
        QVariant stored; // invalid: absent
        double hideDelay;
        double revealDelay;
        double animationDuration;
    };
    // The ranges are 0 to 2 for the hide delay, 0.08 to 2 for the reveal delay and 0 to 0.6 for
    // the slide. A value that is not finite goes to the lower bound, whatever its sign: a hide
    // delay of 5.0 gives 2, but infinity gives 0. Text is parsed first, so "1.25" counts as 1.25,
    // while "soon" gives the default 0.5.
    const std::vector<Case> cases{
        {"nothing stored", "dockHideDelay", QVariant(), 0.5, 0.28, 0.22},
        {"hide delay above the bound", "dockHideDelay", 5.0, 2, 0.28, 0.22},
        {"hide delay below the bound", "dockHideDelay", -1.0, 0, 0.28, 0.22},
        {"hide delay as text", "dockHideDelay", QStringLiteral("soon"), 0.5, 0.28, 0.22},
        {"hide delay as number text", "dockHideDelay", QStringLiteral("1.25"), 1.25, 0.28, 0.22},
        {"hide delay not finite", "dockHideDelay", inf, 0, 0.28, 0.22},
        {"reveal delay zero", "dockRevealDelay", 0.0, 0.5, 0.08, 0.22},
        {"reveal delay above the bound", "dockRevealDelay", 3, 0.5, 2, 0.22},
        {"reveal delay not a number", "dockRevealDelay", nan, 0.5, 0.08, 0.22},
        {"slide above the bound", "dockAnimationDuration", 1.0, 0.5, 0.28, 0.6},
        {"slide inside the bounds", "dockAnimationDuration", 0.4, 0.5, 0.28, 0.4},
        {"slide not finite", "dockAnimationDuration", -inf, 0.5, 0.28, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        defaults.setValue(QString::fromLatin1(c.key), c.stored);
        const DockBehaviorPreferences preferences(defaults);
        EXPECT_DOUBLE_EQ(preferences.hideDelay, c.hideDelay);
        EXPECT_DOUBLE_EQ(preferences.revealDelay, c.revealDelay);
        EXPECT_DOUBLE_EQ(preferences.animationDuration, c.animationDuration);
    }

    MemoryUserDefaults empty;
    const DockBehaviorPreferences defaultsRead(empty);
    EXPECT_TRUE(defaultsRead.hideFullscreen);
    EXPECT_FALSE(defaultsRead.hideWhenOverlapped);
    // Reading an empty store has to equal a default-constructed value, which keeps the fallbacks
    // of the reader and the initial values of the fields the same.
    EXPECT_EQ(defaultsRead, DockBehaviorPreferences());

    MemoryUserDefaults switches;
    switches.setValue(QStringLiteral("dockHideFullscreen"), QStringLiteral("sometimes"));
    switches.setValue(QStringLiteral("dockHideOverlap"), true);
    const DockBehaviorPreferences read(switches);
    EXPECT_TRUE(read.hideFullscreen); // text that is not a Boolean keeps the default
    EXPECT_TRUE(read.hideWhenOverlapped);
    switches.setValue(QStringLiteral("dockHideFullscreen"), false);
    EXPECT_FALSE(DockBehaviorPreferences(switches).hideFullscreen);
    // The earlier snapshot keeps hideFullscreen true although the store has changed since. The two
    // differ in that one field, so the comparison has to take it into account.
    EXPECT_NE(DockBehaviorPreferences(switches), read);
}

TEST(DockBehaviorPreferencesTest, PolicyRawValuesRoundTripExactly)
{
    // The order matters as well as the content, because the loops below pair words and values by
    // index. The display policies start with primary, although edge is their default.
    EXPECT_EQ(allCases<DockSpacePolicy>(), (std::vector<DockSpacePolicy>{DockSpacePolicy::all, DockSpacePolicy::active}));
    EXPECT_EQ(allCases<DockDisplayPolicy>(),
              (std::vector<DockDisplayPolicy>{DockDisplayPolicy::primary, DockDisplayPolicy::edge}));
    const QStringList spaceWords{QStringLiteral("all"), QStringLiteral("active")};
    for (qsizetype i = 0; i < spaceWords.size(); ++i) {
        EXPECT_EQ(rawValue(allCases<DockSpacePolicy>()[i]), spaceWords[i]);
        // Together with the line above this checks both directions: value to word and word back to
        // the same value.
        EXPECT_EQ(fromRawValue<DockSpacePolicy>(spaceWords[i]), allCases<DockSpacePolicy>()[i]);
    }
    const QStringList displayWords{QStringLiteral("primary"), QStringLiteral("edge")};
    for (qsizetype i = 0; i < displayWords.size(); ++i) {
        EXPECT_EQ(rawValue(allCases<DockDisplayPolicy>()[i]), displayWords[i]);
        EXPECT_EQ(fromRawValue<DockDisplayPolicy>(displayWords[i]), allCases<DockDisplayPolicy>()[i]);
    }
    // An unknown word gives no value here instead of a default; falling back is left to the code
    // that reads the preferences. "ALL" is unknown because case counts.
    EXPECT_FALSE(fromRawValue<DockSpacePolicy>(QStringLiteral("ALL")));
    EXPECT_FALSE(fromRawValue<DockDisplayPolicy>(QString()));
}

TEST(DockBehaviorPreferencesTest, SpaceCoverageMigrationRunsOnce)
{
    MemoryUserDefaults defaults;
    defaults.setValue(QStringLiteral("dockSpacePolicy"), QStringLiteral("active"));
    defaults.setValue(QStringLiteral("dockDisplayPolicy"), QStringLiteral("primary"));

    // The first run overwrites both policies, even though both hold valid choices, and stores
    // version 1 as its marker.
    DockBehaviorPreferences::migrateSpaceCoverage(defaults);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dockSpacePolicy")), QStringLiteral("all"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dockDisplayPolicy")), QStringLiteral("edge"));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("dockSpaceCoverageVersion")), 1);

    // The user's later choice survives the next launch.
    defaults.setValue(QStringLiteral("dockSpacePolicy"), QStringLiteral("active"));
    // Version 1 is already stored, so this call changes nothing. Without the marker each run would
    // turn "active" back into "all".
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
    // Only a missing delay is filled in, with 0.28. A stored value stays untouched even when it is
    // no number, as with "slow"; making sense of it is left to the reader of the preferences.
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
        // Both markers are set in each case, also when the delay itself needed no change.
        EXPECT_EQ(defaults.boolValue(QStringLiteral("fastFullscreenRevealMigrated")), true);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("comfortableFullscreenRevealMigrated")), true);
    }
}

} // namespace
