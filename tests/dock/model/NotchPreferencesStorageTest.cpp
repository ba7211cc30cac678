/*
 * Checks how notch preferences travel between a defaults store and the object: tab lists are
 * cleaned on load, unreadable lists fall back to the defaults, and a change reaches the store
 * within the setter call. Each test fills its own in-memory store, and loading is observed by
 * building a fresh preferences object on it.
 */
#include "dock/model/NotchPreferences.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <gtest/gtest.h>

using namespace pierlane;
using A = NotchActivity;

TEST(NotchActivity, TitlesAreTheRawValues)
{
    const auto& cases = allCases<NotchActivity>();
    ASSERT_EQ(cases.size(), 12u);
    EXPECT_EQ(cases.front(), A::music);
    EXPECT_EQ(cases.back(), A::clipboard);
    QSet<QString> titles;
    for (NotchActivity activity : cases) {
        EXPECT_EQ(fromRawValue<NotchActivity>(rawValue(activity)), activity);
        EXPECT_FALSE(symbol(activity).isEmpty());
        titles.insert(rawValue(activity));
    }
    // Two cases sharing a title would collapse into one entry here, and stored text could no
    // longer tell them apart.
    EXPECT_EQ(titles.size(), 12);
    EXPECT_EQ(rawValue(A::usage), QStringLiteral("AI usage"));
    EXPECT_EQ(fromRawValue<NotchActivity>(QStringLiteral("music")), std::nullopt); // exact match only
    EXPECT_EQ(fromRawValue<NotchActivity>(QStringLiteral("usage")), std::nullopt);
}

TEST(NotchPreferences, NormalizedWidgetsDropHomeUnofferedTabsAndRepeats)
{
    struct Case {
        const char* name;
        QList<NotchActivity> input;
        QList<NotchActivity> expected;
    };
    // In the second row home is dropped, the first music stays, the second is a repeat, routines
    // is not an offered tab and files stays, which leaves music and files.
    const std::vector<Case> cases{
        {"empty", {}, {}},
        {"home, repeats and routines", {A::home, A::music, A::music, A::routines, A::files}, {A::music, A::files}},
        {"first occurrence keeps its place", {A::buddy, A::agenda, A::usage, A::agenda, A::music},
         {A::agenda, A::usage, A::music}},
        {"every case",
         QList<NotchActivity>(allCases<NotchActivity>().begin(), allCases<NotchActivity>().end()),
         {A::music, A::agenda, A::camera, A::recording, A::usage, A::script, A::focus, A::files, A::clipboard}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotchPreferences::normalizedWidgets(c.input), c.expected);
    }
}

TEST(NotchPreferences, LoadsTheStoredValues)
{
    struct Case {
        const char* name;
        QVariant storedWidgets;
        QList<NotchActivity> widgets;
    };
    // A missing or unreadable value gives the default tabs, but a stored empty list is a real
    // choice and stays empty. One element of the wrong type, the 3 after "Events", discards the
    // whole list, whereas an unknown title such as "music" drops only itself.
    const std::vector<Case> cases{
        {"nothing stored", QVariant(), NotchPreferences::defaultWidgets()},
        {"titles, normalised",
         QStringList{"Home", "Music", "Music", "Routines", "music", "Files"}, {A::music, A::files}},
        {"an empty list is no tabs", QStringList{}, {}},
        {"a list as the settings file keeps it", QStringLiteral("[\"Events\",\"AI usage\"]"), {A::agenda, A::usage}},
        {"an empty list as the settings file keeps it", QStringLiteral("[]"), {}},
        {"not a list of strings", QStringLiteral("[\"Events\",3]"), NotchPreferences::defaultWidgets()},
        {"not a list", QStringLiteral("Music"), NotchPreferences::defaultWidgets()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        // An invalid QVariant stands for a missing key, so that row leaves the store untouched.
        if (c.storedWidgets.isValid())
            defaults.setValue(NotchPreferences::widgetsKey, c.storedWidgets);
        EXPECT_EQ(NotchPreferences(&defaults).widgets(), c.widgets);
    }
    EXPECT_EQ(NotchPreferences::defaultWidgets(),
              (QList<NotchActivity>{A::music, A::usage, A::focus, A::files, A::agenda, A::camera, A::recording}));

    MemoryUserDefaults empty;
    const NotchPreferences fresh(&empty);
    EXPECT_FALSE(fresh.enabled());
    EXPECT_TRUE(fresh.fileDropEnabled());

    MemoryUserDefaults stored;
    // The keys are spelled out instead of taken from the class constants, so a changed key string,
    // which would orphan saved settings, fails here.
    stored.setValue("companionNotchEnabled", true);
    stored.setValue("notchFileDropEnabled", false);
    const NotchPreferences loaded(&stored);
    EXPECT_TRUE(loaded.enabled());
    EXPECT_FALSE(loaded.fileDropEnabled());
}

TEST(NotchPreferences, WritesAChangeAtOnce)
{
    MemoryUserDefaults defaults;
    NotchPreferences preferences(&defaults);
    int enabled = 0;
    QObject::connect(&preferences, &NotchPreferences::enabledChanged, [&] { ++enabled; });

    // Assigning the value already held neither signals nor writes, so the key stays absent.
    preferences.setEnabled(false);
    EXPECT_EQ(enabled, 0);
    EXPECT_FALSE(defaults.contains("companionNotchEnabled"));

    preferences.setEnabled(true);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(defaults.boolValue("companionNotchEnabled"), true);

    preferences.setWidgets({A::files, A::music});
    EXPECT_EQ(NotchPreferences(&defaults).widgets(), (QList<NotchActivity>{A::files, A::music}));
    EXPECT_TRUE(NotchPreferences(&defaults).enabled());
}
