#include "settings/SettingsNavigation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using Selection = SettingsNavigation::Selection;

TEST(SettingsNavigation, StartsOnTheDockWidgetsPage)
{
    SettingsNavigation navigation;
    EXPECT_EQ(navigation.selection(), (Selection{SettingsSurface::dock, SettingsPage::widgets}));
    EXPECT_EQ(navigation.dockPage(), SettingsPage::widgets);
    EXPECT_EQ(navigation.notchPage(), SettingsPage::companion);
}

TEST(SettingsNavigation, SelectRemembersThePagePerSurfaceAndPublishesOnlyChanges)
{
    struct Step {
        SettingsPage page;
        SettingsSurface surface;
        bool published;
        SettingsPage dockPage;
        SettingsPage notchPage;
    };
    const std::vector<Step> steps{
        {SettingsPage::widgets, SettingsSurface::dock, false, SettingsPage::widgets, SettingsPage::companion},
        {SettingsPage::behavior, SettingsSurface::dock, true, SettingsPage::behavior, SettingsPage::companion},
        {SettingsPage::behavior, SettingsSurface::dock, false, SettingsPage::behavior, SettingsPage::companion},
        {SettingsPage::notchLayout, SettingsSurface::notch, true, SettingsPage::behavior, SettingsPage::notchLayout},
        // A shared page on either surface is remembered for that surface.
        {SettingsPage::permissions, SettingsSurface::notch, true, SettingsPage::behavior, SettingsPage::permissions},
        {SettingsPage::permissions, SettingsSurface::dock, true, SettingsPage::permissions, SettingsPage::permissions},
        {SettingsPage::widgets, SettingsSurface::dock, true, SettingsPage::widgets, SettingsPage::permissions},
    };
    SettingsNavigation navigation;
    QSignalSpy selections(&navigation, &SettingsNavigation::selectionChanged);
    int expectedSignals = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        navigation.select(step.page, step.surface);
        if (step.published)
            ++expectedSignals;
        EXPECT_EQ(selections.size(), expectedSignals) << i;
        EXPECT_EQ(navigation.selection(), (Selection{step.surface, step.page})) << i;
        if (step.published) {
            EXPECT_EQ(selections.last().at(0).value<Selection>(), navigation.selection()) << i;
        }
        EXPECT_EQ(navigation.dockPage(), step.dockPage) << i;
        EXPECT_EQ(navigation.notchPage(), step.notchPage) << i;
    }
}

TEST(SettingsNavigation, PagesOfEachSurface)
{
    const std::vector<SettingsPage> dock = settingsPages(SettingsSurface::dock);
    const std::vector<SettingsPage> notch = settingsPages(SettingsSurface::notch);
    EXPECT_EQ(dock, (std::vector<SettingsPage>{
                        SettingsPage::widgets, SettingsPage::library, SettingsPage::appearance, SettingsPage::behavior,
                        SettingsPage::shortcuts, SettingsPage::connections, SettingsPage::presets, SettingsPage::layout,
                        SettingsPage::music, SettingsPage::permissions, SettingsPage::search, SettingsPage::updates,
                        SettingsPage::tools, SettingsPage::feedback}));
    EXPECT_EQ(notch, (std::vector<SettingsPage>{
                         SettingsPage::connections, SettingsPage::permissions, SettingsPage::updates,
                         SettingsPage::tools, SettingsPage::companion, SettingsPage::feedback,
                         SettingsPage::notchLayout, SettingsPage::notchInteractions, SettingsPage::notchWidgets}));
}

TEST(SettingsSurface, RawValues)
{
    for (SettingsSurface surface : allCases<SettingsSurface>())
        EXPECT_EQ(fromRawValue<SettingsSurface>(rawValue(surface)), surface);
    EXPECT_EQ(rawValue(SettingsSurface::notch), "notch");
    EXPECT_EQ(fromRawValue<SettingsSurface>("Dock"), std::nullopt);
}

} // namespace
