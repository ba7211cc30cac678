#include "dock/model/ProfileTestSupport.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "settings/EditorView.h"
#include "settings/SettingsPageContent.h"
#include "settings/DockSettingsPageContent.h"
#include "widgets/SettingsPageRegistry.h"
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

TEST(SettingsPageContent, ShowsThePageViewForTheStore)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    // The features contribute their pages from their own libraries (their
    // views in the window are tested with the application's registration);
    // none is registered here.
    const SettingsPageRegistry pages;
    const DockContentTarget target = DockContentTarget::preset(harness.starter(StarterProfile::work)->id);

    struct Case {
        SettingsPage page;
        const char* viewClass;
    };
    const std::vector<Case> cases{
        {SettingsPage::widgets, "QScrollArea"},
        {SettingsPage::library, "pierlane::WidgetLibrary"},
        {SettingsPage::feedback, "QScrollArea"},
        // A feature's page no feature registered shows its title.
        {SettingsPage::notchLayout, "QScrollArea"},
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
        } else if (QString(c.viewClass) == "QScrollArea") {
            // A page not built yet: one section titled with the page.
            const QList<SettingsSection*> sections = content.findChildren<SettingsSection*>();
            ASSERT_EQ(sections.size(), 1);
            EXPECT_EQ(sections[0]->title(), title(c.page));
        }
    }

    // The window's own page keeps the target it was not given.
    SettingsPageContent library(store, SettingsPage::library, std::nullopt, false, pages, &defaults);
    EXPECT_EQ(library.target(), std::nullopt);
    EXPECT_FALSE(library.showsSurfaceToggle());
}

TEST(SettingsPageContent, AsksTheRegistryForEveryPageItDoesNotDrawItself)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    const DockContentTarget target = DockContentTarget::preset(harness.starter(StarterProfile::work)->id);
    SettingsPageRegistry pages;
    QList<SettingsPage> asked;
    std::optional<DockContentTarget> askedTarget;
    bool askedToggle = false;
    UserDefaults* askedDefaults = nullptr;
    DockStore* askedStore = nullptr;
    auto factory = [&](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        asked.append(request.page);
        askedTarget = request.target;
        askedToggle = request.showsSurfaceToggle;
        askedDefaults = request.defaults;
        askedStore = &request.store;
        auto* view = new QLabel(QStringLiteral("contributed"), parent);
        view->setObjectName(QStringLiteral("contributed"));
        return view;
    };
    for (SettingsPage page : {SettingsPage::tools, SettingsPage::widgets, SettingsPage::library})
        pages.add(page, factory);
    EXPECT_TRUE(pages.contains(SettingsPage::tools));
    EXPECT_FALSE(pages.contains(SettingsPage::feedback));

    SettingsPageContent tools(store, SettingsPage::tools, target, true, pages, &defaults);
    ASSERT_NE(tools.pageView(), nullptr);
    EXPECT_EQ(tools.pageView()->objectName(), "contributed");
    EXPECT_EQ(tools.pageView()->parentWidget(), &tools);
    EXPECT_EQ(asked, QList<SettingsPage>{SettingsPage::tools});
    EXPECT_EQ(askedStore, &store);
    EXPECT_EQ(askedTarget, target);
    EXPECT_TRUE(askedToggle);
    EXPECT_EQ(askedDefaults, &defaults);

    // The dock's widgets and the library are the window's own pages.
    SettingsPageContent widgets(store, SettingsPage::widgets, std::nullopt, false, pages, &defaults);
    EXPECT_STREQ(widgets.pageView()->metaObject()->className(), "QScrollArea");
    SettingsPageContent library(store, SettingsPage::library, std::nullopt, false, pages, &defaults);
    EXPECT_STREQ(library.pageView()->metaObject()->className(), "pierlane::WidgetLibrary");
    EXPECT_EQ(asked, QList<SettingsPage>{SettingsPage::tools});

    // A later registration takes the page's place.
    pages.add(SettingsPage::tools, [](const SettingsPageRequest&, QWidget* parent) -> QWidget* {
        auto* view = new QWidget(parent);
        view->setObjectName(QStringLiteral("replaced"));
        return view;
    });
    SettingsPageContent replaced(store, SettingsPage::tools, std::nullopt, false, pages);
    EXPECT_EQ(replaced.pageView()->objectName(), "replaced");
}

TEST(EditorView, WithoutTheSidebarOnlyThePageShows)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    const SettingsPageRegistry pages;
    SettingsNavigation navigation;
    navigation.select(SettingsPage::connections, SettingsSurface::dock);
    EditorView view(store, navigation, false, defaults, pages);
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
    const SettingsPageRegistry pages;
    SettingsNavigation navigation;
    EditorView view(store, navigation, true, defaults, pages);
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
