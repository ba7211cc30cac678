/*
 * The dock's on/off switch is read from two stored keys that say the opposite of each other,
 * dockEnabled and useOriginalDock. Reading prefers dockEnabled and falls back on the reverse of
 * useOriginalDock, while a change writes both, so that the two agree afterwards. The checks run on
 * an in-memory store, and a fresh object on the same store shows what would be read at the next
 * start.
 */
#include "dock/model/DockSurfacePreferences.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QString dockEnabled = QStringLiteral("dockEnabled");
const QString useOriginalDock = QStringLiteral("useOriginalDock");

// With neither key stored, or no store at all, the dock is on.
TEST(DockSurfacePreferences, StartsFromTheStoredSwitch)
{
    struct Case {
        const char* name;
        std::optional<bool> storedEnabled;
        std::optional<bool> storedOriginal;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"nothing stored", {}, {}, true},
        {"only useOriginalDock true", {}, true, false},
        {"only useOriginalDock false", {}, false, true},
        {"dockEnabled wins", true, true, true},
        {"dockEnabled false", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        // A key without a value is left out of the store entirely, as a missing key and a stored
        // false lead to different results.
        if (c.storedEnabled)
            defaults.setValue(dockEnabled, *c.storedEnabled);
        if (c.storedOriginal)
            defaults.setValue(useOriginalDock, *c.storedOriginal);
        EXPECT_EQ(DockSurfacePreferences(&defaults).dockEnabled(), c.enabled);
    }
    EXPECT_TRUE(DockSurfacePreferences(nullptr).dockEnabled());
}

TEST(DockSurfacePreferences, AChangeWritesBothKeys)
{
    MemoryUserDefaults defaults;
    DockSurfacePreferences preferences(&defaults);
    QSignalSpy changed(&preferences, &DockSurfacePreferences::dockEnabledChanged);

    preferences.setDockEnabled(true); // the same value: nothing written
    EXPECT_FALSE(defaults.value(dockEnabled).isValid());
    EXPECT_FALSE(defaults.value(useOriginalDock).isValid());
    // Setting the value it already has sends no signal either.
    EXPECT_EQ(changed.size(), 0);

    preferences.setDockEnabled(false);
    EXPECT_EQ(defaults.value(dockEnabled), QVariant(false));
    EXPECT_EQ(defaults.value(useOriginalDock), QVariant(true));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(preferences.dockEnabled());
    // A second object on the same store reads the change back.
    EXPECT_FALSE(DockSurfacePreferences(&defaults).dockEnabled());

    preferences.setDockEnabled(true);
    EXPECT_EQ(defaults.value(dockEnabled), QVariant(true));
    EXPECT_EQ(defaults.value(useOriginalDock), QVariant(false));
    EXPECT_EQ(changed.size(), 2);

    // Without a store nothing is written, but the value still changes.
    DockSurfacePreferences preview(nullptr);
    preview.setDockEnabled(false);
    EXPECT_FALSE(preview.dockEnabled());
}

} // namespace
