/*
 * Pins the order of the SettingsPage cases with their titles, raw values and notch or shared
 * flags, and checks that parsing a raw value is exact.
 */
#include "widgets/SettingsPage.h"

#include <gtest/gtest.h>

using namespace pierlane;

// Raw value and title are the same string, so rewording a title also changes what fromRawValue
// accepts. The case name can differ: companion reads Notch.
TEST(SettingsPage, CasesInOrderWithTheirTitlesAndSurfaces)
{
    struct Row {
        SettingsPage page;
        const char* title;
        // A row sets at most one of the two flags: a shared page is not a notch page, and Music is
        // neither.
        bool notch;
        bool shared;
    };
    const std::vector<Row> rows{
        {SettingsPage::widgets, "My dock", false, false},
        {SettingsPage::library, "Widget library", false, false},
        {SettingsPage::appearance, "Appearance", false, false},
        {SettingsPage::behavior, "Behavior", false, false},
        {SettingsPage::shortcuts, "App shortcuts", false, false},
        {SettingsPage::connections, "Connections", false, true},
        {SettingsPage::presets, "Presets", false, false},
        {SettingsPage::layout, "Size & spacing", false, false},
        {SettingsPage::music, "Music", false, false},
        {SettingsPage::permissions, "Permissions", false, true},
        {SettingsPage::search, "Search", false, false},
        {SettingsPage::updates, "Updates", false, true},
        {SettingsPage::tools, "Tools", false, true},
        {SettingsPage::companion, "Notch", true, false},
        {SettingsPage::feedback, "Feedback", false, true},
        {SettingsPage::notchLayout, "Notch shape", true, false},
        {SettingsPage::notchInteractions, "Notch interactions", true, false},
        {SettingsPage::notchWidgets, "Notch tools", true, false},
    };
    const std::vector<SettingsPage>& all = allCases<SettingsPage>();
    // Has to be fatal, since the loop indexes all by the number of rows.
    ASSERT_EQ(all.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(all[i], rows[i].page);
        EXPECT_EQ(rawValue(rows[i].page), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(title(rows[i].page), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(fromRawValue<SettingsPage>(QString::fromUtf8(rows[i].title)), rows[i].page);
        EXPECT_EQ(isNotchPage(rows[i].page), rows[i].notch);
        EXPECT_EQ(isSharedPage(rows[i].page), rows[i].shared);
    }
}

// Case, trailing spaces and wording count: the title has an ampersand, so Size and spacing fails.
// An empty string gives no page rather than a default.
TEST(SettingsPage, TitlesMatchExactly)
{
    for (const char* text : {"behavior", "BEHAVIOR", "Behavior ", "", "behavior page", "Size and spacing"})
        EXPECT_FALSE(fromRawValue<SettingsPage>(QString::fromUtf8(text)).has_value()) << text;
}
