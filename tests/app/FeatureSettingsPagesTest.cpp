// The settings pages as the application registers them: each page shows its
// feature's view in the settings window.
#include "app/FeatureSettingsPages.h"
#include "dock/model/NotchPreferences.h"
#include "dock/model/ProfileTestSupport.h"
#include "notch/NotchSettings.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "settings/BehaviorSettings.h"
#include "settings/ConnectionSettings.h"
#include "settings/DockSettingsPageContent.h"
#include "settings/SettingsPageContent.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

TEST(FeatureSettingsPages, EachPageShowsItsFeaturesView)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    SettingsPageRegistry pages;
    registerFeatureSettingsPages(pages, NotchPreferences::shared());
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
        SettingsPageContent content(store, c.page, target, true, pages, &defaults);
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
    SettingsPageContent behavior(store, SettingsPage::behavior, std::nullopt, false, pages, &defaults);
    auto* page = qobject_cast<BehaviorSettings*>(behavior.pageView());
    ASSERT_NE(page, nullptr);
    page->autoHideSwitch()->click();
    EXPECT_EQ(defaults.boolValue(BehaviorSettings::autoHideKey), true);
    EXPECT_EQ(behavior.target(), std::nullopt);
    EXPECT_FALSE(behavior.showsSurfaceToggle());

    auto* connections = qobject_cast<ConnectionSettings*>(
        SettingsPageContent(store, SettingsPage::connections, std::nullopt, false, pages).pageView());
    EXPECT_NE(connections, nullptr);
}

} // namespace
