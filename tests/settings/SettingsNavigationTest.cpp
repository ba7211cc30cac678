/*
 * Checks how the settings window's navigation moves between the dock and the notch. The selection
 * pairs a surface with a page, and each surface also remembers the page last chosen on it.
 * Choosing a page updates both, and returning to a surface restores its remembered page. A signal
 * goes out only when the pair really changes, so most tests follow the state and count signals
 * side by side. The rest fix the page order of each surface and the text form of the surface
 * values.
 */
#include "settings/SettingsNavigation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using Selection = SettingsNavigation::Selection;

// The notch has a remembered page before it is ever visited, so switching to it for the first time
// has somewhere to go.
TEST(SettingsNavigation, StartsOnTheDockWidgetsPage)
{
    SettingsNavigation navigation;
    EXPECT_EQ(navigation.selection(), (Selection{SettingsSurface::dock, SettingsPage::widgets}));
    EXPECT_EQ(navigation.dockPage(), SettingsPage::widgets);
    EXPECT_EQ(navigation.notchPage(), SettingsPage::companion);
}

TEST(SettingsNavigation, SelectRemembersThePagePerSurfaceAndPublishesOnlyChanges)
{
    // One call and the full state expected after it, including the remembered page of the surface
    // that was not touched.
    struct Step {
        SettingsPage page;
        SettingsSurface surface;
        bool published;
        SettingsPage dockPage;
        SettingsPage notchPage;
    };
    // The steps share one navigation, so each row builds on the one before and their order
    // matters. Selecting permissions on the dock right after the notch publishes although the page
    // is the same, because the surface differs.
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
    // A running total, so an extra signal at a silent step is caught at that step.
    int expectedSignals = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        navigation.select(step.page, step.surface);
        if (step.published)
            ++expectedSignals;
        EXPECT_EQ(selections.size(), expectedSignals) << i;
        EXPECT_EQ(navigation.selection(), (Selection{step.surface, step.page})) << i;
        if (step.published) {
            // The signal has to carry the new pair, the same one the getter already returns.
            EXPECT_EQ(selections.last().at(0).value<Selection>(), navigation.selection()) << i;
        }
        EXPECT_EQ(navigation.dockPage(), step.dockPage) << i;
        EXPECT_EQ(navigation.notchPage(), step.notchPage) << i;
    }
}

TEST(SettingsNavigation, PagesOfEachSurface)
{
    // The dock lists its groups' pages in group order; the notch its own four,
    // then the shared pages with Connections before Permissions.
    EXPECT_EQ(settingsPages(SettingsSurface::dock),
              (std::vector<SettingsPage>{SettingsPage::widgets, SettingsPage::layout, SettingsPage::appearance,
                                         SettingsPage::behavior, SettingsPage::shortcuts, SettingsPage::presets,
                                         SettingsPage::library, SettingsPage::music, SettingsPage::search,
                                         SettingsPage::tools, SettingsPage::permissions, SettingsPage::connections,
                                         SettingsPage::updates, SettingsPage::feedback}));
    // The comparison covers order as well as content. The five shared pages end both lists, but
    // the dock puts Permissions before Connections.
    EXPECT_EQ(settingsPages(SettingsSurface::notch),
              (std::vector<SettingsPage>{SettingsPage::companion, SettingsPage::notchLayout,
                                         SettingsPage::notchInteractions, SettingsPage::notchWidgets,
                                         SettingsPage::tools, SettingsPage::connections, SettingsPage::permissions,
                                         SettingsPage::updates, SettingsPage::feedback}));
}

TEST(SettingsNavigation, SelectingAPageAloneChoosesItsSurface)
{
    struct Step {
        const char* what;
        SettingsSurface startSurface;
        SettingsPage page;
        Selection expected;
    };
    // A page that both surfaces have keeps the current surface; a page that belongs to one surface
    // switches to that surface if needed.
    const std::vector<Step> steps{
        {"a shared page stays on the notch", SettingsSurface::notch, SettingsPage::updates,
         {SettingsSurface::notch, SettingsPage::updates}},
        {"a shared page stays on the dock", SettingsSurface::dock, SettingsPage::tools,
         {SettingsSurface::dock, SettingsPage::tools}},
        {"a dock page leaves the notch", SettingsSurface::notch, SettingsPage::music,
         {SettingsSurface::dock, SettingsPage::music}},
        {"a notch page leaves the dock", SettingsSurface::dock, SettingsPage::companion,
         {SettingsSurface::notch, SettingsPage::companion}},
        {"a notch page on the notch", SettingsSurface::notch, SettingsPage::notchWidgets,
         {SettingsSurface::notch, SettingsPage::notchWidgets}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SettingsNavigation navigation;
        // Puts the navigation on the starting surface first, through a page only that surface has.
        // A new navigation is made for each row, so no remembered page carries over.
        navigation.select(step.startSurface == SettingsSurface::notch ? SettingsPage::notchLayout
                                                                      : SettingsPage::behavior,
                          step.startSurface);
        // Without a surface argument the navigation has to work it out from the page and the
        // current surface, which is what this test is about.
        navigation.select(step.page);
        EXPECT_EQ(navigation.selection(), step.expected);
    }
}

TEST(SettingsNavigation, SelectSurfaceBringsBackItsLastPage)
{
    SettingsNavigation navigation;
    QSignalSpy selections(&navigation, &SettingsNavigation::selectionChanged);
    // The notch has not been visited, so its initial page comes up.
    navigation.selectSurface(SettingsSurface::notch);
    EXPECT_EQ(navigation.selection(), (Selection{SettingsSurface::notch, SettingsPage::companion}));

    navigation.select(SettingsPage::tools, SettingsSurface::notch);
    navigation.selectSurface(SettingsSurface::dock);
    EXPECT_EQ(navigation.selection(), (Selection{SettingsSurface::dock, SettingsPage::widgets}));
    navigation.selectSurface(SettingsSurface::notch);
    EXPECT_EQ(navigation.selection(), (Selection{SettingsSurface::notch, SettingsPage::tools}));
    // Four calls, four changes: to the notch, to its tools page, to the dock and back to the
    // notch.
    EXPECT_EQ(selections.size(), 4);

    // The surface already shown: nothing, although the remembered dock page
    // differs from a page shown there by a direct selection.
    navigation.select(SettingsPage::music, SettingsSurface::dock);
    navigation.select(SettingsPage::updates, SettingsSurface::notch);
    // Counted after the two direct selections, so only the call below can add a signal.
    const qsizetype before = selections.size();
    navigation.selectSurface(SettingsSurface::notch);
    EXPECT_EQ(selections.size(), before);
    EXPECT_EQ(navigation.selection(), (Selection{SettingsSurface::notch, SettingsPage::updates}));
}

TEST(SettingsSurface, RawValues)
{
    // Going to text and back must return the same surface for each value the enum lists.
    for (SettingsSurface surface : allCases<SettingsSurface>())
        EXPECT_EQ(fromRawValue<SettingsSurface>(rawValue(surface)), surface);
    EXPECT_EQ(rawValue(SettingsSurface::notch), "notch");
    // The match is case sensitive, and unknown text gives no value instead of a default surface.
    EXPECT_EQ(fromRawValue<SettingsSurface>("Dock"), std::nullopt);
}

} // namespace
