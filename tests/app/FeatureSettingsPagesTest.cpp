// The settings pages as the application registers them: each page shows its
// feature's view in the settings window, and the window follows its
// navigation over them.
#include "app/FeatureSettingsPages.h"
#include "widgets/AreaWidgetServices.h"
#include "dock/model/NotchPreferences.h"
#include "dock/visibility/SystemDockManager.h"
#include "dock/model/ProfileTestSupport.h"
#include "notch/NotchSettings.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "dock/visibility/BehaviorSettings.h"
#include "widgets/ConnectionSettings.h"
#include "settings/EditorView.h"
#include "settings/EditorViewTestSupport.h"
#include "settings/SettingsPageContent.h"
#include "settings/UpdatesSettings.h"
#include "support/UpdateService.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsToggle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A store and the pages as the application registers them.
struct RegisteredPages {
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    SystemDockManager systemDock;
    SettingsPageRegistry pages;

    RegisteredPages() { registerFeatureSettingsPages(pages, systemDock, store.notchPreferences()); }
};

TEST(FeatureSettingsPages, EachPageShowsItsFeaturesView)
{
    RegisteredPages registered;
    StoreHarness& harness = registered.harness;
    DockStore& store = registered.store;
    MemoryUserDefaults& defaults = registered.defaults;
    const SettingsPageRegistry& pages = registered.pages;
    const DockContentTarget target = DockContentTarget::preset(harness.starter(StarterProfile::work)->id);

    // The window draws the dock's widgets and the library itself, and shows
    // a titled section for a page no feature contributes (its own tests).
    for (SettingsPage page : {SettingsPage::widgets, SettingsPage::library, SettingsPage::feedback})
        EXPECT_FALSE(pages.contains(page)) << title(page).toStdString();

    struct Case {
        SettingsPage page;
        const char* viewClass;
    };
    const std::vector<Case> cases{
        {SettingsPage::behavior, "pierlane::BehaviorSettings"},
        {SettingsPage::connections, "pierlane::ConnectionSettings"},
        {SettingsPage::search, "pierlane::WebSearchSettingsPage"},
        {SettingsPage::notchLayout, "pierlane::NotchSettings"},
        {SettingsPage::companion, "pierlane::NotchSettings"},
    };
    for (const Case& c : cases) {
        SettingsPageContent content(store, c.page, target, true, pages, &defaults, nullptr, withSessionServices(store));
        EXPECT_EQ(content.store(), &store);
        EXPECT_EQ(content.page(), c.page);
        EXPECT_EQ(content.target(), target);
        EXPECT_TRUE(content.showsSurfaceToggle());
        ASSERT_NE(content.pageView(), nullptr);
        EXPECT_STREQ(content.pageView()->metaObject()->className(), c.viewClass) << title(c.page).toStdString();
        if (auto* notch = qobject_cast<NotchSettings*>(content.pageView())) {
            // The notch pages show their own part, headed by the enabled switch on request.
            EXPECT_EQ(notch->page(), c.page);
            EXPECT_TRUE(notch->showsEnabledToggle());
            EXPECT_NE(notch->enabledToggle(), nullptr);
        }
    }

    // The behaviour page writes the given defaults.
    SettingsPageContent behavior(store, SettingsPage::behavior, std::nullopt, false, pages, &defaults, nullptr, withSessionServices(store));
    auto* page = qobject_cast<BehaviorSettings*>(behavior.pageView());
    ASSERT_NE(page, nullptr);
    page->autoHideSwitch()->click();
    EXPECT_EQ(defaults.boolValue(BehaviorSettings::autoHideKey), true);
    EXPECT_EQ(behavior.target(), std::nullopt);
    EXPECT_FALSE(behavior.showsSurfaceToggle());

    auto* connections = qobject_cast<ConnectionSettings*>(
        SettingsPageContent(store, SettingsPage::connections, std::nullopt, false, pages, nullptr, nullptr,
                            withSessionServices(store))
            .pageView());
    EXPECT_NE(connections, nullptr);
}

// The settings window over the pages as the application registers them.
TEST(EditorView, FollowsTheNavigationBothWays)
{
    RegisteredPages registered;
    DockStore& store = registered.store;
    SettingsNavigation navigation;
    EditorView view(store, navigation, true, registered.defaults, registered.pages, nullptr, withSessionServices(store));
    view.resize(1040, 760);
    view.show();
    settleSettingsWindow();

    EXPECT_TRUE(view.showsSidebar());
    EXPECT_EQ(sidebarTitles(view), titlesOf(settingsPages(SettingsSurface::dock)));
    EXPECT_EQ(selectedSidebarTitle(view), "My dock");
    ASSERT_NE(view.content(), nullptr);
    EXPECT_EQ(view.content()->page(), SettingsPage::widgets);
    EXPECT_EQ(view.content()->target(), std::nullopt);

    // Choosing a page in the sidebar selects it on the surface shown.
    ASSERT_TRUE(clickSidebarRow(view, QStringLiteral("Behavior")));
    EXPECT_EQ(navigation.selection(),
              (SettingsNavigation::Selection{SettingsSurface::dock, SettingsPage::behavior}));
    EXPECT_EQ(view.content()->page(), SettingsPage::behavior);
    EXPECT_NE(qobject_cast<BehaviorSettings*>(view.content()->pageView()), nullptr);
    EXPECT_TRUE(view.content()->isVisible());

    // A page selected elsewhere shows here, with the sidebar of its surface.
    navigation.select(SettingsPage::notchInteractions, SettingsSurface::notch);
    settleSettingsWindow();
    // The notch's own pages first, then the shared ones in the sidebar's groups.
    EXPECT_EQ(sidebarTitles(view), (QStringList{"Notch", "Notch shape", "Notch interactions", "Notch tools", "Tools",
                                                "Permissions", "Connections", "Updates", "Feedback"}));
    EXPECT_EQ(selectedSidebarTitle(view), "Notch interactions");
    EXPECT_EQ(view.content()->page(), SettingsPage::notchInteractions);

    // A shared page picked on the notch surface stays on it.
    ASSERT_TRUE(clickSidebarRow(view, QStringLiteral("Connections")));
    EXPECT_EQ(navigation.selection(),
              (SettingsNavigation::Selection{SettingsSurface::notch, SettingsPage::connections}));
    EXPECT_EQ(navigation.dockPage(), SettingsPage::behavior);
    EXPECT_NE(qobject_cast<ConnectionSettings*>(view.content()->pageView()), nullptr);

    // Pages off screen hold no view, except those kept alive (Behavior).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChildren<SettingsPageContent*>().size(), 2);
}

// Opening a page is no edit: every page on both surfaces is shown once, and
// neither the configuration file nor the user defaults change.
TEST(EditorView, OpeningEveryPageWritesNothing)
{
    RegisteredPages registered;
    StoreHarness& harness = registered.harness;
    DockStore& store = registered.store;
    MemoryUserDefaults& defaults = registered.defaults;
    SettingsPageRegistry& pages = registered.pages;
    UpdateService updates;
    UpdatesSettings::registerPage(pages, updates);
    store.save();
    auto snapshot = [&] {
        QFile file(harness.documentPath());
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QStringList values;
        for (const MemoryUserDefaults* stored : {&defaults, &harness.defaults}) {
            QStringList keys = stored->keys();
            keys.sort();
            for (const QString& key : keys)
                values.append(key + QLatin1Char('=') + stored->value(key).toString());
        }
        return std::make_pair(bytes, values);
    };
    const auto before = snapshot();
    ASSERT_FALSE(before.first.isEmpty());
    const int savesBefore = harness.saves;

    SettingsNavigation navigation;
    EditorView view(store, navigation, true, defaults, pages, nullptr, withSessionServices(store));
    view.resize(1040, 760);
    view.show();
    for (SettingsSurface surface : allCases<SettingsSurface>()) {
        for (SettingsPage page : settingsPages(surface)) {
            SCOPED_TRACE(title(page).toStdString());
            navigation.select(page, surface);
            settleSettingsWindow();
            ASSERT_NE(view.content(), nullptr);
            EXPECT_EQ(view.content()->page(), page);
        }
    }
    settleSettingsWindow();
    EXPECT_EQ(harness.saves, savesBefore);
    const auto after = snapshot();
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.second, before.second);
}

} // namespace
