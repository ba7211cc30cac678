/*
 * Exercises the settings window at two levels: the content built for a single page, and the whole
 * editor view around it with its sidebar, toolbar, search field and heading. The page tests
 * construct the content directly over a registry of page factories. The view tests go through a
 * fixture that owns the store, the defaults, the navigation and the view. The navigation's
 * selection is the state both sides share, so a test either acts on the view and reads the
 * selection, or changes the selection and reads the view. Effects that arrive through the event
 * loop need a settle before they are checked; an expectation placed straight after a call demands
 * that the effect is immediate.
 */
#include "dock/model/ProfileTestSupport.h"
#include "widgets/AreaWidgetServices.h"
#include "notch/NotchToolSurface.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "settings/DockSettingsPageContent.h"
#include "settings/EditorView.h"
#include "settings/EditorViewTestSupport.h"
#include "settings/SettingsPageContent.h"
#include "settings/SettingsPageHost.h"
#include "settings/SettingsSurfaceSwitches.h"
#include "support/TestEnvironment.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/DeskToolWorkspace.h"
#include "widgets/kit/SettingsKeycap.h"
#include "widgets/kit/SettingsNavButton.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

TEST(SettingsPageContent, ShowsThePageViewForTheStore)
{
    // The registry stays empty, so whatever view appears below is made by the content itself. The
    // views are recognised by their meta-object class names, which carry the namespace; renaming a
    // class or moving it to another namespace breaks these strings at run time, not at compile
    // time.
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    // The features contribute their pages from their own libraries (their
    // views in the window are tested with the application's registration);
    // none is registered here.
    const SettingsPageRegistry pages;
    // A real profile and not nullopt, so that the comparisons below can tell a target that was
    // passed on from one that was dropped.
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
        SettingsPageContent content(store, c.page, target, true, pages, &defaults, nullptr, withSessionServices(store));
        EXPECT_EQ(content.store(), &store);
        EXPECT_EQ(content.page(), c.page);
        EXPECT_EQ(content.target(), target);
        EXPECT_TRUE(content.showsSurfaceToggle());
        // Asserted, since the next line dereferences the view.
        ASSERT_NE(content.pageView(), nullptr);
        EXPECT_STREQ(content.pageView()->metaObject()->className(), c.viewClass) << title(c.page).toStdString();
        // The widgets page has to be singled out first: its view is a QScrollArea too, and it
        // would otherwise fall into the branch that expects one titled section. That branch wraps
        // the class name in a QString because comparing two char pointers would compare addresses,
        // not text.
        if (c.page == SettingsPage::widgets) {
            // The dock layout page lists the widgets of the page's profile.
            const auto* list = content.findChild<DockSettingsPageContent*>();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->target(), target);
        } else if (QString(c.viewClass) == "QScrollArea") {
            // A page not built yet: one section titled with the page.
            const QList<SettingsSection*> sections = content.findChildren<SettingsSection*>();
            // Exactly one section, asserted because the next line indexes it; an empty list would
            // otherwise be read out of range.
            ASSERT_EQ(sections.size(), 1);
            EXPECT_EQ(sections[0]->title(), title(c.page));
        }
    }

    // The window's own page keeps the target it was not given.
    SettingsPageContent library(store, SettingsPage::library, std::nullopt, false, pages, &defaults, nullptr, withSessionServices(store));
    EXPECT_EQ(library.target(), std::nullopt);
    EXPECT_FALSE(library.showsSurfaceToggle());
}

TEST(SettingsPageContent, AsksTheRegistryForEveryPageItDoesNotDrawItself)
{
    // One recording factory stands in for a feature. It notes what each request carried, so the
    // test can check both that the registry was asked and that the store, target, toggle flag and
    // defaults reached it unchanged.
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
    // Captures the locals above by reference, so they must outlive each content that may call it.
    // The label is created with the given parent, which makes the content its owner; nothing here
    // deletes it.
    auto factory = [&](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        asked.append(request.page);
        askedTarget = request.target;
        askedToggle = request.showsSurfaceToggle;
        askedDefaults = request.defaults;
        // The address is kept so that identity can be checked: the request must refer to the very
        // store the content was given, not to an equal one.
        askedStore = &request.store;
        auto* view = new QLabel(QStringLiteral("contributed"), parent);
        view->setObjectName(QStringLiteral("contributed"));
        return view;
    };
    // Widgets and library are registered on purpose although the content draws those itself.
    // Without a factory for them, the unchanged list of requests further down would prove nothing.
    for (SettingsPage page : {SettingsPage::tools, SettingsPage::widgets, SettingsPage::library})
        pages.add(page, factory);
    EXPECT_TRUE(pages.contains(SettingsPage::tools));
    EXPECT_FALSE(pages.contains(SettingsPage::feedback));

    SettingsPageContent tools(store, SettingsPage::tools, target, true, pages, &defaults, nullptr, withSessionServices(store));
    ASSERT_NE(tools.pageView(), nullptr);
    EXPECT_EQ(tools.pageView()->objectName(), "contributed");
    EXPECT_EQ(tools.pageView()->parentWidget(), &tools);
    // Comparing the whole list also catches a page that is requested twice while one content is
    // built.
    EXPECT_EQ(asked, QList<SettingsPage>{SettingsPage::tools});
    EXPECT_EQ(askedStore, &store);
    EXPECT_EQ(askedTarget, target);
    EXPECT_TRUE(askedToggle);
    EXPECT_EQ(askedDefaults, &defaults);

    // The dock's widgets and the library are the window's own pages.
    SettingsPageContent widgets(store, SettingsPage::widgets, std::nullopt, false, pages, &defaults, nullptr, withSessionServices(store));
    EXPECT_STREQ(widgets.pageView()->metaObject()->className(), "QScrollArea");
    SettingsPageContent library(store, SettingsPage::library, std::nullopt, false, pages, &defaults, nullptr, withSessionServices(store));
    EXPECT_STREQ(library.pageView()->metaObject()->className(), "pierlane::WidgetLibrary");
    // Still the single request from the tools page: the two contents built since then passed their
    // registered factories by.
    EXPECT_EQ(asked, QList<SettingsPage>{SettingsPage::tools});

    // A later registration takes the page's place.
    pages.add(SettingsPage::tools, [](const SettingsPageRequest&, QWidget* parent) -> QWidget* {
        auto* view = new QWidget(parent);
        view->setObjectName(QStringLiteral("replaced"));
        return view;
    });
    // Only a content built after the second registration is looked at; the earlier one keeps the
    // view it was given.
    SettingsPageContent replaced(store, SettingsPage::tools, std::nullopt, false, pages, nullptr, nullptr, withSessionServices(store));
    EXPECT_EQ(replaced.pageView()->objectName(), "replaced");
}

// The window over no feature's pages (every page shows a titled section),
// its host settled after each change.
struct EditorFixture {
    // Members are built from top to bottom and destroyed in reverse. The store comes out of the
    // harness, so the harness must stand before it, and the view stands last so that it goes
    // first, while the store, navigation, defaults and registry it was built with still exist.
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    const SettingsPageRegistry pages;
    SettingsNavigation navigation;
    std::unique_ptr<EditorView> view;

    // The default width of 1040 lies above the compact bound of 880, so a test that passes no
    // width gets a sidebar docked beside the page. The height is 760 in either case.
    explicit EditorFixture(int width = 1040, bool showsSidebar = true)
    {
        view = std::make_unique<EditorView>(store, navigation, showsSidebar, defaults, pages, nullptr,
                                            withSessionServices(store));
        view->resize(width, 760);
        view->show();
        // Lets the first layout and any queued work finish, so that tests start from a window at
        // rest.
        settle();
    }

    static void settle() { settleSettingsWindow(); }

    // The member hides the namespace function of the same name, so the call has to be qualified.
    QStringList sidebarTitles() const { return testsupport::sidebarTitles(*view); }

    // Needed before any test that reads keyboard focus, since a widget has focus only while its
    // window is active. ASSERT_TRUE returns from the function it stands in, so this must return
    // void, and after a failure the calling test still runs on.
    void activate()
    {
        view->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return view->isActiveWindow(); }, 5000));
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go where a user's would, to the focused widget. When nothing has focus,
        // focusWidget() is null and the view itself receives them.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }
};

TEST(EditorView, TheSidebarListsTheSurfacesPagesInTheirGroups)
{
    EditorFixture f;
    struct Case {
        SettingsSurface surface;
        QStringList headers;
        QStringList pages;
    };
    const std::vector<Case> cases{
        {SettingsSurface::dock,
         {"DOCK", "WIDGETS", "ACCESS", "PIERLANE"},
         {"My dock", "Size & spacing", "Appearance", "Behavior", "App shortcuts", "Presets", "Widget library",
          "Music", "Search", "Tools", "Permissions", "Connections", "Updates", "Feedback"}},
        {SettingsSurface::notch,
         {"WIDGETS", "ACCESS", "PIERLANE"},
         {"Notch", "Notch shape", "Notch interactions", "Notch tools", "Tools", "Permissions", "Connections",
          "Updates", "Feedback"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.surface).toStdString());
        // The picker's buttons are in a fixed order: 0 is the dock, 1 the notch.
        f.view->surfaceChoices()[c.surface == SettingsSurface::dock ? 0 : 1]->click();
        f.settle();
        EXPECT_EQ(f.navigation.selection().surface, c.surface);
        EXPECT_EQ(f.view->groupHeaders(), c.headers);
        EXPECT_EQ(f.sidebarTitles(), c.pages);
        EXPECT_FALSE(f.view->noResults()->isVisibleTo(f.view.get()));
        // The selected row is the selection's page.
        for (const SettingsNavButton* row : f.view->sidebarButtons())
            EXPECT_EQ(row->isSelected(), row->page() == f.navigation.selection().page);
    }
}

TEST(EditorView, TheToolbarCarriesTheSidebarToggleSurfacesPathSearchAndSwitch)
{
    EditorFixture f;
    EXPECT_EQ(f.view->sidebarToggle()->objectName(), "settings.sidebar");
    EXPECT_EQ(f.view->sidebarToggle()->accessibleName(), "Hide sidebar");
    // The picker has no accessor here; it is reached as the parent of its first button.
    const QWidget* picker = f.view->surfaceChoices()[0]->parentWidget();
    EXPECT_EQ(picker->objectName(), "settings.surface");
    EXPECT_EQ(picker->width(), 148);
    EXPECT_EQ(f.view->surfaceChoices()[0]->text(), "Dock");
    EXPECT_EQ(f.view->surfaceChoices()[1]->text(), "Notch");
    EXPECT_TRUE(f.view->surfaceChoices()[0]->isChecked());
    EXPECT_EQ(f.view->toolbarTitle()->text(), "My dock");
    EXPECT_EQ(f.view->searchButton()->accessibleName(), "Search settings");
    // The shortcut's keys as this desktop writes them.
    EXPECT_EQ(f.view->searchButton()->toolTip(), "Search settings (Ctrl+F)");
    EXPECT_EQ(f.view->searchKeycap()->label(), "Ctrl+F");
    EXPECT_EQ(f.view->surfaceToggle()->surface(), SettingsSurface::dock);
    EXPECT_EQ(f.view->searchField()->placeholderText(), "Search settings");

    f.navigation.select(SettingsPage::notchWidgets, SettingsSurface::notch);
    // No settle after the selection changed: the title, the picker and the surface switch have to
    // follow within the select call.
    EXPECT_EQ(f.view->toolbarTitle()->text(), "Notch tools");
    EXPECT_TRUE(f.view->surfaceChoices()[1]->isChecked());
    EXPECT_EQ(f.view->surfaceToggle()->surface(), SettingsSurface::notch);
}

TEST(EditorView, SearchNarrowsTheListsAndReturnOpensTheFirstMatch)
{
    // In each case `listed` is what the sidebar shows, `note` whether the "no results" note
    // appears, and `opened` what Return selects, with nullopt for a Return that changes nothing.
    struct Case {
        const char* query;
        SettingsSurface surface;
        QStringList listed;
        bool note;
        std::optional<SettingsNavigation::Selection> opened;
    };
    // A query of nothing but white space acts like an empty one: the full list stays and Return
    // opens nothing. Matching reaches beyond the visible titles, as "release" finds Updates and
    // "acc" finds Permissions and Connections. The last "acc" column shows that the row listed
    // first is not always the page Return opens.
    const std::vector<Case> cases{
        {"", SettingsSurface::dock, titlesOf(settingsPages(SettingsSurface::dock)), false, std::nullopt},
        {"  \t ", SettingsSurface::dock, titlesOf(settingsPages(SettingsSurface::dock)), false, std::nullopt},
        {"zebra", SettingsSurface::dock, {}, true, std::nullopt},
        {"size", SettingsSurface::dock, {"Size & spacing"}, false,
         SettingsNavigation::Selection{SettingsSurface::dock, SettingsPage::layout}},
        // Permissions is listed first; the notch's order opens Connections.
        {"acc", SettingsSurface::notch, {"Permissions", "Connections"}, false,
         SettingsNavigation::Selection{SettingsSurface::notch, SettingsPage::connections}},
        // A shared page opens on the notch surface.
        {"release", SettingsSurface::notch, {"Updates"}, false,
         SettingsNavigation::Selection{SettingsSurface::notch, SettingsPage::updates}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // A fresh window for each case, so that neither a query nor an opened page carries over
        // into the next.
        EditorFixture f;
        f.navigation.selectSurface(c.surface);
        f.settle();
        const SettingsNavigation::Selection before = f.navigation.selection();
        f.view->setQuery(QString::fromUtf8(c.query));
        // Read without a settle: the list must narrow as soon as the query is set.
        EXPECT_EQ(f.sidebarTitles(), c.listed);
        EXPECT_EQ(f.view->noResults()->isVisibleTo(f.view.get()), c.note);
        QTest::keyClick(f.view->searchField(), Qt::Key_Return);
        f.settle();
        // Where the case opens nothing, the expected value falls back to the selection from
        // before. "zebra" thus has to leave the dock's page as it was, while "size" has to move to
        // the layout page.
        EXPECT_EQ(f.navigation.selection(), c.opened.value_or(before));
        // Return leaves the query as it was.
        EXPECT_EQ(f.view->query(), QString::fromUtf8(c.query));
        if (c.opened) {
            ASSERT_NE(f.view->content(), nullptr);
            EXPECT_EQ(f.view->content()->page(), c.opened->page);
        }
    }
}

TEST(EditorView, CtrlFAQueryAndReturnOpenTheFirstMatchThenEscapeTwiceClearsAndHides)
{
    EditorFixture f;
    f.activate();
    // Hidden first, so that Ctrl+F has to bring the sidebar back as well as focus the field.
    f.view->setShowsSidebar(false);
    f.press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(f.view->showsSidebar());
    // Focus arrives later than the sidebar does, so it is waited for. The typing below relies on
    // the field being ready.
    ASSERT_TRUE(waitUntil([&] { return f.view->searchField()->hasFocus(); }, 2000));
    // Typed key by key and not through setQuery, which covers the way from the field's text to the
    // query.
    QTest::keyClicks(f.view->searchField(), QStringLiteral("lyric"));
    EXPECT_EQ(f.view->query(), "lyric");
    EXPECT_TRUE(f.view->clearButton()->isVisibleTo(f.view.get()));
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.navigation.selection(), (SettingsNavigation::Selection{SettingsSurface::dock, SettingsPage::music}));
    EXPECT_EQ(f.view->content()->page(), SettingsPage::music);
    // Picking a page takes the focus from the field; the wide sidebar stays.
    EXPECT_FALSE(f.view->searchField()->hasFocus());
    EXPECT_TRUE(f.view->showsSidebar());

    // Picking the page took the focus away, so it is given back by hand; Escape is meant to act on
    // the field.
    f.view->searchField()->setFocus(Qt::MouseFocusReason);
    f.press(Qt::Key_Escape);
    // Escape works in two steps. With text in the field it only empties the query and keeps both
    // focus and sidebar; with the query already empty, the next one drops the focus and hides the
    // sidebar.
    EXPECT_EQ(f.view->query(), "");
    EXPECT_TRUE(f.view->searchField()->hasFocus());
    EXPECT_TRUE(f.view->showsSidebar());
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.view->searchField()->hasFocus());
    EXPECT_FALSE(f.view->showsSidebar());
    EXPECT_FALSE(f.view->workspace()->panelPresented());
    EXPECT_EQ(f.view->sidebarToggle()->accessibleName(), "Show sidebar");

    // Ctrl+Alt+S brings it back.
    f.press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(f.view->showsSidebar());
}

TEST(EditorView, ASearchRequestFocusesTheFieldOnlyIfTheSidebarIsStillShownATurnLater)
{
    EditorFixture f;
    f.activate();
    f.view->setShowsSidebar(false);
    // The request shows the sidebar at once but leaves the focus for a later turn of the event
    // loop. Hiding the sidebar again before that turn is what makes the pending focus lapse.
    f.view->requestSearch();
    EXPECT_TRUE(f.view->showsSidebar());
    EXPECT_FALSE(f.view->searchField()->hasFocus());
    f.view->setShowsSidebar(false);
    f.settle();
    EXPECT_FALSE(f.view->searchField()->hasFocus());
    // The counter records the request even though its focus was never given.
    EXPECT_EQ(f.view->searchRequest(), 1);

    f.view->requestSearch();
    f.settle();
    EXPECT_TRUE(f.view->searchField()->hasFocus());
    // Another part of the application choosing a page takes the focus away.
    f.navigation.select(SettingsPage::presets, SettingsSurface::dock);
    // Again without a settle: the focus must be gone by the time select returns.
    EXPECT_FALSE(f.view->searchField()->hasFocus());
}

TEST(EditorView, BelowTheCompactWidthTheSidebarFloatsAndPickingAPageHidesIt)
{
    struct Case {
        int width;
        bool compact;
    };
    // Both sides of the bound: at 880 the view is still compact, one pixel wider it is not.
    for (const Case c : {Case{880, true}, Case{881, false}}) {
        SCOPED_TRACE(c.width);
        EditorFixture f(c.width);
        EXPECT_EQ(f.view->isCompact(), c.compact);
        EXPECT_EQ(f.view->workspace()->overlays(), c.compact);
        f.view->pick(SettingsPage::behavior);
        f.settle();
        EXPECT_EQ(f.navigation.selection().page, SettingsPage::behavior);
        // In the compact window the pick puts the sidebar away so the page is uncovered; in the
        // wide one it stays, as it covers nothing.
        EXPECT_EQ(f.view->showsSidebar(), !c.compact);
        if (c.compact) {
            // While it floats, the page takes no clicks; put away, it does.
            f.view->setShowsSidebar(true);
            f.settle();
            EXPECT_FALSE(f.view->pageHost()->interactionEnabled());
            f.view->workspace()->dismissButton()->click();
            f.settle();
            EXPECT_FALSE(f.view->showsSidebar());
            EXPECT_TRUE(f.view->pageHost()->interactionEnabled());
            // A page chosen elsewhere while the window is closed puts the
            // floating sidebar away for the next showing.
            f.view->setShowsSidebar(true);
            f.view->hide();
            f.navigation.select(SettingsPage::music);
            // Checked while the window is still hidden, so this cannot depend on a later show.
            EXPECT_FALSE(f.view->showsSidebar());
        }
    }
}

// How opaque the view draws itself at a point, over nothing.
int opacityAt(QWidget& view, QPoint point)
{
    // The image needs an alpha channel and a transparent start, so that the alpha left at a pixel
    // is what the view painted there. It has the view's logical size, which lets a point in view
    // coordinates be used directly as a pixel position.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground. With that flag the window's own
    // background would be filled in first and could hide whether the fade itself was drawn.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return qAlpha(image.pixel(point));
}

TEST(EditorView, TheFadeLiesBehindTheViewUnlessAToolWindowsSurfacePaintsIt)
{
    EditorFixture f;
    NotchToolBackdrop* backdrop = f.view->backdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isVisibleTo(f.view.get()));
    EXPECT_EQ(backdrop->geometry(), f.view->rect());
    // Qt paints siblings in the order of the child list, so the first child lies at the bottom.
    EXPECT_EQ(f.view->children().first(), backdrop) << "behind every other part";
    EXPECT_FALSE(backdrop->reduceTransparencyOverride()) << "it follows the system setting";
    const QPoint top(f.view->width() / 2, 4);
    EXPECT_EQ(opacityAt(*f.view, top), 255) << "the fade is opaque black at the top";

    // On a tool window's surface the window paints the fade: none of its own.
    f.view->setProperty(nativeToolSurfaceProperty, true);
    EXPECT_FALSE(backdrop->isVisibleTo(f.view.get()));
    // The same point that read 255 above. The bound is about half coverage and not zero, leaving
    // room for faint drawing by the view's other parts.
    EXPECT_LT(opacityAt(*f.view, top), 128);
}

TEST(EditorView, TheFloatingSidebarLiesOnTheFadeAndTheDockedOneOnNothing)
{
    struct Case {
        int width;
        bool floating;
    };
    // One width on each side of the compact bound of 880: 860 floats the sidebar, 1040 docks it.
    for (const Case c : {Case{860, true}, Case{1040, false}}) {
        SCOPED_TRACE(c.width);
        EditorFixture f(c.width);
        // As in the settings window: the window's surface paints the fade.
        f.view->setProperty(nativeToolSurfaceProperty, true);
        // The expected opacity hangs on this state, so the case stops here if the layout chose the
        // other one.
        ASSERT_EQ(f.view->workspace()->overlays(), c.floating);
        // Beside the brand header, above the search field.
        const QPoint inSidebar = f.view->sidebar()->mapTo(f.view.get(), QPoint(100, 55));
        // With the view's own fade switched off, what is measured at this point comes from the
        // sidebar and not from the backdrop behind the whole view.
        const int opacity = opacityAt(*f.view, inSidebar);
        if (c.floating)
            EXPECT_GE(opacity, 250) << "the page must not show through the floating sidebar";
        else
            EXPECT_LT(opacity, 128) << "beside the page nothing is painted behind the sidebar";
    }
}

TEST(EditorView, AStillPictureShowsTheSearchPlaceholderAndKeyCapWithoutAField)
{
    EditorFixture f;
    // A query is set first because the clear button shows only with one. That makes its
    // disappearance in the snapshot, and its return afterwards, mean something.
    f.view->setQuery(QStringLiteral("music"));
    ASSERT_TRUE(f.view->clearButton()->isVisibleTo(f.view.get()));
    f.view->setSnapshot(true);
    EXPECT_FALSE(f.view->searchField()->isVisibleTo(f.view.get()));
    EXPECT_FALSE(f.view->clearButton()->isVisibleTo(f.view.get()));
    ASSERT_NE(f.view->searchPlaceholder(), nullptr);
    EXPECT_TRUE(f.view->searchPlaceholder()->isVisibleTo(f.view.get()));
    // The placeholder keeps its standing text although the query is "music"; the picture does not
    // show what was typed.
    EXPECT_EQ(f.view->searchPlaceholder()->text(), "Search settings");
    EXPECT_TRUE(f.view->searchKeycap()->isVisibleTo(f.view.get()));

    f.view->setSnapshot(false);
    EXPECT_TRUE(f.view->searchField()->isVisibleTo(f.view.get()));
    // The clear button's return also shows that the query outlived the snapshot.
    EXPECT_TRUE(f.view->clearButton()->isVisibleTo(f.view.get()));
    EXPECT_FALSE(f.view->searchPlaceholder()->isVisibleTo(f.view.get()));
}

TEST(EditorView, TheSurfacePickerEmptiesTheQueryAndBringsBackThatSurfacesPage)
{
    EditorFixture f;
    // Visits the notch and then the dock, so that each surface has a page to remember and the dock
    // is the current one when the picker is clicked.
    f.navigation.select(SettingsPage::notchInteractions, SettingsSurface::notch);
    f.navigation.select(SettingsPage::music, SettingsSurface::dock);
    f.view->setQuery(QStringLiteral("music"));
    f.view->surfaceChoices()[1]->click();
    f.settle();
    // The query and the field's text are checked separately: emptying just one would leave the
    // list and the visible words in disagreement.
    EXPECT_EQ(f.view->query(), "");
    EXPECT_EQ(f.view->searchField()->text(), "");
    EXPECT_EQ(f.navigation.selection(),
              (SettingsNavigation::Selection{SettingsSurface::notch, SettingsPage::notchInteractions}));
    EXPECT_EQ(f.view->content()->page(), SettingsPage::notchInteractions);
}

TEST(EditorView, WithoutTheSidebarOnlyThePageShows)
{
    EditorFixture f(1040, false);
    f.navigation.select(SettingsPage::connections, SettingsSurface::dock);
    f.settle();
    EXPECT_FALSE(f.view->showsSidebar());
    EXPECT_FALSE(f.view->workspace()->panelPresented());
    ASSERT_NE(f.view->content(), nullptr);
    EXPECT_EQ(f.view->content()->page(), SettingsPage::connections);
    // The page takes the width less the host's padding.
    EXPECT_EQ(f.view->content()->width(), 1040 - 28);
}

} // namespace

namespace {

TEST(EditorView, TheHeadingNamesThePageAndItsSubtitle)
{
    EditorFixture f;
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
        f.navigation.select(c.page, c.surface);
        f.settle();
        EXPECT_EQ(f.view->pageTitle()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(f.view->pageSubtitle()->text(), QString::fromUtf8(c.subtitle));
        EXPECT_TRUE(f.view->pageSubtitle()->isVisible());
        // The heading sits above the page.
        ASSERT_NE(f.view->content(), nullptr);
        // Both edges are mapped into the view's coordinates, since positions relative to different
        // parents cannot be compared.
        const QPoint subtitleBottom =
            f.view->pageSubtitle()->mapTo(f.view.get(), f.view->pageSubtitle()->rect().bottomLeft());
        const QPoint contentTop = f.view->content()->mapTo(f.view.get(), QPoint(0, 0));
        EXPECT_LE(subtitleBottom.y(), contentTop.y());
        // Guards against a page that is present but squeezed flat beneath the heading.
        EXPECT_GT(f.view->content()->height(), 300);
    }
}

} // namespace

namespace {

// The sidebar's rows as the window shows them, in the window's coordinates.
QRect onView(const EditorView& view, const QWidget* widget)
{
    return QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
}

TEST(EditorView, AtTheDefaultSizeEveryRowOfEitherSurfaceLiesInsideTheSidebar)
{
    // The window opens 1040 by 760; the dock surface lists fourteen rows.
    EditorFixture f(1040);
    // Whether the rows fit depends on this exact size, so a window of any other size ends the test
    // here.
    ASSERT_EQ(f.view->size(), QSize(1040, 760));
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        f.view->surfaceChoices()[size_t(choice)]->click();
        f.settle();
        // The viewport and not the scroll area, because only what lies inside the viewport is
        // visible.
        const QRect viewport = onView(*f.view, f.view->sidebarList()->viewport());
        const std::vector<SettingsNavButton*> rows = f.view->sidebarButtons();
        // Fourteen rows for the dock and nine for the notch, the same lists as in the sidebar test
        // above. A page added to either surface changes both tests, and its row still has to fit
        // at this height.
        ASSERT_EQ(rows.size(), choice == 0 ? 14u : 9u);
        EXPECT_EQ(title(rows.back()->page()), QStringLiteral("Feedback"));
        for (const SettingsNavButton* row : rows) {
            EXPECT_TRUE(viewport.contains(onView(*f.view, row)))
                << title(row->page()).toStdString() << " at " << onView(*f.view, row).bottom() << ", viewport ends at "
                << viewport.bottom();
        }
        // Nothing lies past either edge, so neither edge says so.
        EXPECT_FALSE(f.view->moreRowsAbove()->isVisibleTo(f.view.get()));
        EXPECT_FALSE(f.view->moreRowsBelow()->isVisibleTo(f.view.get()));
    }
}

TEST(EditorView, ASidebarTooShortForItsRowsShowsWhereMoreRowsLie)
{
    // The smallest window: 560 high.
    EditorFixture f(1040);
    f.view->resize(1040, 560);
    f.settle();
    QScrollArea* list = f.view->sidebarList();
    const QRect viewport = onView(*f.view, list->viewport());
    const SettingsNavButton* last = f.view->sidebarButtons().back();
    // The rest of the test needs a row that overruns the viewport; if all of them fitted, a
    // missing sign would be correct.
    ASSERT_GT(onView(*f.view, last).bottom(), viewport.bottom());

    QWidget* above = f.view->moreRowsAbove();
    QWidget* below = f.view->moreRowsBelow();
    EXPECT_FALSE(above->isVisibleTo(f.view.get()));
    ASSERT_TRUE(below->isVisibleTo(f.view.get()));
    // Along the list's bottom edge, across its width, and drawn.
    const QRect sign = onView(*f.view, below);
    EXPECT_EQ(sign.bottom(), viewport.bottom());
    EXPECT_EQ(sign.left(), viewport.left());
    EXPECT_EQ(sign.width(), viewport.width());
    EXPECT_EQ(sign.height(), 24);
    // A light chevron in the middle of it, over the dimmed rows.
    const QImage drawn = f.view->grab(sign).toImage().convertToFormat(QImage::Format_RGB32);
    // The same strip is grabbed a second time with the sign hidden, to learn what lies beneath it.
    // The sign is shown again at once, because the checks after scrolling read its visibility.
    const QImage bare = [&] {
        below->hide();
        const QImage image = f.view->grab(sign).toImage().convertToFormat(QImage::Format_RGB32);
        below->show();
        return image;
    }();
    // The loop reads the same x and y from both pictures, so their sizes must agree.
    ASSERT_EQ(drawn.size(), bare.size());
    // A grab is measured in device pixels while the sign's geometry is logical, so each bound
    // below is scaled. At a ratio of 2 the rows run from 24 to 47 instead of 12 to 23.
    const double ratio = drawn.devicePixelRatio();
    int lightInChevron = 0;
    // Looks only at the lower half of the 24 pixel strip and at seven logical pixels to either
    // side of its middle. A pixel counts if it is light with the sign and dark without it, so
    // light text of a row underneath is not taken for the chevron.
    for (int y = int(12 * ratio); y < drawn.height(); ++y) {
        for (int x = int((sign.width() / 2 - 7) * ratio); x < int((sign.width() / 2 + 7) * ratio); ++x)
            lightInChevron += qGray(drawn.pixel(x, y)) > 120 && qGray(bare.pixel(x, y)) < 60 ? 1 : 0;
    }
    EXPECT_GE(lightInChevron, 6) << "no chevron at the bottom edge";

    // Scrolled to the end the last row shows, and the sign moves to the top.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    f.settle();
    // The viewport rectangle taken earlier still holds, as scrolling moves the rows and not the
    // viewport.
    EXPECT_TRUE(viewport.contains(onView(*f.view, last)));
    EXPECT_TRUE(above->isVisibleTo(f.view.get()));
    EXPECT_FALSE(below->isVisibleTo(f.view.get()));
    EXPECT_EQ(onView(*f.view, above).top(), viewport.top());

    // Grown back to the default height, everything fits again.
    f.view->resize(1040, 760);
    f.settle();
    EXPECT_FALSE(above->isVisibleTo(f.view.get()));
    EXPECT_FALSE(below->isVisibleTo(f.view.get()));
}

} // namespace
