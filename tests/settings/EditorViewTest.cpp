#include "SettingsTestSupport.h"
#include "dock/model/ProfileTestSupport.h"

#include "notch/NotchSettings.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "settings/BehaviorSettings.h"
#include "settings/ConnectionSettings.h"
#include "settings/EditorView.h"
#include "settings/SettingsPageContent.h"
#include "settings/DockSettingsPageContent.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QStringList sidebarTitles(const EditorView& view)
{
    QStringList titles;
    for (int row = 0; row < view.sidebar()->count(); ++row)
        titles.append(view.sidebar()->item(row)->text());
    return titles;
}

QStringList titlesOf(const std::vector<SettingsPage>& pages)
{
    QStringList titles;
    for (SettingsPage page : pages)
        titles.append(title(page));
    return titles;
}

TEST(SettingsPageContent, ShowsThePageViewForTheStore)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    const DockContentTarget target = DockContentTarget::preset(harness.starter(StarterProfile::work)->id);

    struct Case {
        SettingsPage page;
        const char* viewClass;
    };
    const std::vector<Case> cases{
        {SettingsPage::behavior, "pierlane::BehaviorSettings"},
        {SettingsPage::connections, "pierlane::ConnectionSettings"},
        {SettingsPage::widgets, "QScrollArea"},
        {SettingsPage::library, "pierlane::WidgetLibrary"},
        {SettingsPage::feedback, "QScrollArea"},
        {SettingsPage::notchLayout, "pierlane::NotchSettings"},
        {SettingsPage::companion, "pierlane::NotchSettings"},
    };
    for (const Case& c : cases) {
        SettingsPageContent content(store, c.page, target, true, &defaults);
        EXPECT_EQ(content.store(), &store);
        EXPECT_EQ(content.page(), c.page);
        EXPECT_EQ(content.target(), target);
        EXPECT_TRUE(content.showsSurfaceToggle());
        ASSERT_NE(content.pageView(), nullptr);
        EXPECT_STREQ(content.pageView()->metaObject()->className(), c.viewClass) << title(c.page).toStdString();
        if (c.page == SettingsPage::widgets) {
            // The dock layout page lists the widgets of the page's profile.
            const auto* list = content.findChild<DockSettingsPageContent*>();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->target(), target);
        } else if (auto* notch = qobject_cast<NotchSettings*>(content.pageView())) {
            // The notch pages show their own part, headed by the enabled switch on request.
            EXPECT_EQ(notch->page(), c.page);
            EXPECT_TRUE(notch->showsEnabledToggle());
            EXPECT_NE(notch->enabledToggle(), nullptr);
        } else if (QString(c.viewClass) == "QScrollArea") {
            // A page not built yet: one section titled with the page.
            const QList<SettingsSection*> sections = content.findChildren<SettingsSection*>();
            ASSERT_EQ(sections.size(), 1);
            EXPECT_EQ(sections[0]->title(), title(c.page));
        }
    }

    // The behaviour page writes the given defaults.
    SettingsPageContent behavior(store, SettingsPage::behavior, std::nullopt, false, &defaults);
    auto* page = qobject_cast<BehaviorSettings*>(behavior.pageView());
    ASSERT_NE(page, nullptr);
    page->autoHideSwitch()->click();
    EXPECT_EQ(defaults.boolValue(BehaviorSettings::autoHideKey), true);
    EXPECT_EQ(behavior.target(), std::nullopt);
    EXPECT_FALSE(behavior.showsSurfaceToggle());

    auto* connections = qobject_cast<ConnectionSettings*>(
        SettingsPageContent(store, SettingsPage::connections, std::nullopt, false).pageView());
    EXPECT_NE(connections, nullptr);
}

TEST(EditorView, FollowsTheNavigationBothWays)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    SettingsNavigation navigation;
    EditorView view(store, navigation, true, defaults);
    view.resize(1040, 760);
    view.show();

    EXPECT_TRUE(view.sidebar()->isVisible());
    EXPECT_EQ(sidebarTitles(view), titlesOf(settingsPages(SettingsSurface::dock)));
    EXPECT_EQ(view.sidebar()->currentItem()->text(), "My dock");
    ASSERT_NE(view.content(), nullptr);
    EXPECT_EQ(view.content()->page(), SettingsPage::widgets);
    EXPECT_EQ(view.content()->target(), std::nullopt);

    // Choosing a page in the sidebar selects it on the surface shown.
    const int behaviorRow = int(sidebarTitles(view).indexOf("Behavior"));
    view.sidebar()->setCurrentRow(behaviorRow);
    EXPECT_EQ(navigation.selection(),
              (SettingsNavigation::Selection{SettingsSurface::dock, SettingsPage::behavior}));
    EXPECT_EQ(view.content()->page(), SettingsPage::behavior);
    EXPECT_NE(qobject_cast<BehaviorSettings*>(view.content()->pageView()), nullptr);
    EXPECT_TRUE(view.content()->isVisible());

    // A page selected elsewhere shows here, with the sidebar of its surface.
    navigation.select(SettingsPage::notchInteractions, SettingsSurface::notch);
    EXPECT_EQ(sidebarTitles(view), titlesOf(settingsPages(SettingsSurface::notch)));
    EXPECT_EQ(view.sidebar()->currentItem()->text(), "Notch interactions");
    EXPECT_EQ(view.content()->page(), SettingsPage::notchInteractions);

    // A shared page picked on the notch surface stays on it.
    view.sidebar()->setCurrentRow(int(sidebarTitles(view).indexOf("Connections")));
    EXPECT_EQ(navigation.selection(),
              (SettingsNavigation::Selection{SettingsSurface::notch, SettingsPage::connections}));
    EXPECT_EQ(navigation.dockPage(), SettingsPage::behavior);
    EXPECT_NE(qobject_cast<ConnectionSettings*>(view.content()->pageView()), nullptr);

    // Old pages are gone once the loop has run: one page at a time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChildren<SettingsPageContent*>().size(), 1);
}

TEST(EditorView, WithoutTheSidebarOnlyThePageShows)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    SettingsNavigation navigation;
    navigation.select(SettingsPage::connections, SettingsSurface::dock);
    EditorView view(store, navigation, false, defaults);
    view.resize(700, 500);
    view.show();
    EXPECT_FALSE(view.showsSidebar());
    EXPECT_FALSE(view.sidebar()->isVisible());
    EXPECT_EQ(view.content()->page(), SettingsPage::connections);
    EXPECT_EQ(view.content()->geometry().width(), 700);
}

} // namespace

namespace {

TEST(EditorView, TheHeadingNamesThePageAndItsSubtitle)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    SettingsNavigation navigation;
    EditorView view(store, navigation, true, defaults);
    view.resize(1040, 760);
    view.show();

    struct Case {
        SettingsPage page;
        SettingsSurface surface;
        const char* title;
        const char* subtitle;
    };
    const Case cases[] = {
        {SettingsPage::music, SettingsSurface::dock, "Music", "Playback, album colours, and inline lyrics."},
        {SettingsPage::layout, SettingsSurface::dock, "Size & spacing",
         "Adjust dock dimensions, padding, and widget spacing."},
        {SettingsPage::companion, SettingsSurface::notch, "Notch",
         "Shape, motion, widgets, and the small things within reach."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        navigation.select(c.page, c.surface);
        EXPECT_EQ(view.pageTitle()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(view.pageSubtitle()->text(), QString::fromUtf8(c.subtitle));
        EXPECT_TRUE(view.pageSubtitle()->isVisible());
        // The heading sits above the page.
        const QPoint subtitleBottom = view.pageSubtitle()->mapTo(&view, view.pageSubtitle()->rect().bottomLeft());
        const QPoint contentTop = view.content()->mapTo(&view, QPoint(0, 0));
        EXPECT_LE(subtitleBottom.y(), contentTop.y());
        EXPECT_GT(view.content()->height(), 300);
    }
}

} // namespace
