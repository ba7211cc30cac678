/*
 * Checks how the switch for the replacement dock is read from and written to user defaults under
 * two keys of opposite meaning, `dockEnabled` and the older `useOriginalDock`. Reading prefers the
 * newer key, falls back to the inverse of the older one and otherwise answers enabled. Writing
 * keeps both keys in step and signals on a real change only. With a null store the object works
 * from memory alone.
 */
#include "dock/model/DockSurfacePreferences.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(DockSurfacePreferences, ReadsTheStoredSwitch)
{
    struct Case {
        const char* name;
        QVariantMap stored;
        bool dockEnabled;
    };
    // In the third row the two keys contradict each other, so the result shows which one is
    // consulted first.
    const std::vector<Case> cases{
        {"nothing stored", {}, true},
        {"disabled", {{"dockEnabled", false}}, false},
        {"enabled wins over the old key", {{"dockEnabled", true}, {"useOriginalDock", true}}, true},
        {"disabled wins over the old key", {{"dockEnabled", false}, {"useOriginalDock", false}}, false},
        {"only the old key, original dock in use", {{"useOriginalDock", true}}, false},
        {"only the old key, replacement in use", {{"useOriginalDock", false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setValue(it.key(), it.value());
        EXPECT_EQ(DockSurfacePreferences(&defaults).dockEnabled(), c.dockEnabled);
    }
    EXPECT_TRUE(DockSurfacePreferences(nullptr).dockEnabled());
}

TEST(DockSurfacePreferences, WritesBothKeysOnAChangeOnly)
{
    MemoryUserDefaults defaults;
    DockSurfacePreferences preferences(&defaults);
    int changed = 0;
    QObject::connect(&preferences, &DockSurfacePreferences::dockEnabledChanged, [&] { ++changed; });

    preferences.setDockEnabled(true);
    EXPECT_EQ(changed, 0);
    // Enabled is already the default, so setting it is no change: nothing is signalled and neither
    // key is written.
    EXPECT_TRUE(defaults.keys().isEmpty());

    preferences.setDockEnabled(false);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(defaults.boolValue("dockEnabled"), false);
    EXPECT_EQ(defaults.boolValue("useOriginalDock"), true);
    // A second object on the same defaults reads the value back, which shows that it was stored
    // and not just held by the first object.
    EXPECT_FALSE(DockSurfacePreferences(&defaults).dockEnabled());

    preferences.setDockEnabled(true);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(defaults.boolValue("dockEnabled"), true);
    EXPECT_EQ(defaults.boolValue("useOriginalDock"), false);
}

// Without a store the new value lives in the object itself, and listeners are still told once.
TEST(DockSurfacePreferences, APreviewPublishesWithoutAStore)
{
    DockSurfacePreferences preferences(nullptr);
    int changed = 0;
    QObject::connect(&preferences, &DockSurfacePreferences::dockEnabledChanged, [&] { ++changed; });
    preferences.setDockEnabled(false);
    EXPECT_FALSE(preferences.dockEnabled());
    EXPECT_EQ(changed, 1);
}
