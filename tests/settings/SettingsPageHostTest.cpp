/*
 * Drives a SettingsPageContainer inside a window and checks which pages it keeps, shows, gates and
 * fades. A route is a surface plus a page; showPage presents one at once, while schedule waits for
 * the next event-loop turn. The tests make a fresh HostFixture, whose builders count constructions
 * in builds, so a reused view can be told from a rebuilt one. Text typed into a page's field shows
 * the same from the user's side. Focus checks need the window activated first, and fades depend on
 * whether it is visible.
 */
#include "dock/model/ProfileTestSupport.h"
#include "widgets/AreaWidgetServices.h"

#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "settings/SettingsPageContent.h"
#include "settings/SettingsPageHost.h"
#include "support/TestEnvironment.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/WidgetView.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A host in a window beside a sidebar field, over pages that count how often
// they are built and hold a field whose text is their view state.
struct HostFixture {
    // Declaration order matters. Members are destroyed in reverse, so window, which owns the
    // container through the page area, goes before the registry, appearance, defaults and store
    // that the container was constructed with. Moving window above them would reverse that.
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    MemorySystemAppearance appearance;
    SettingsPageRegistry pages;
    // Reading a page that was not built through operator[] inserts and returns 0, so a test can
    // compare it with 0 directly.
    std::map<SettingsPage, int> builds;
    QWidget window;
    // This field, the button and the container belong to window through Qt parenting, so the
    // fixture does not delete them.
    QLineEdit* sidebarField = nullptr;
    QPushButton* behind = nullptr;
    SettingsPageContainer* container = nullptr;

    HostFixture()
    {
        // A page outside this list has no builder here; a test that wants to show one has to add
        // it first.
        for (SettingsPage page : {SettingsPage::behavior, SettingsPage::music, SettingsPage::search,
                                  SettingsPage::connections, SettingsPage::permissions, SettingsPage::tools,
                                  SettingsPage::updates, SettingsPage::notchLayout}) {
            // The builder captures this to reach builds, so the fixture has to outlive the builds
            // and stay at one address.
            pages.add(page, [this](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
                ++builds[request.page];
                auto* view = new QWidget(parent);
                auto* field = new QLineEdit(view);
                // field() looks the line edit up by this name, so the two strings must match.
                field->setObjectName(QStringLiteral("field"));
                // Covers x 10 to 209 and y 10 to 33, which includes the point (50, 20) probed by
                // the gating test.
                field->setGeometry(10, 10, 200, 24);
                return view;
            });
        }
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        sidebarField = new QLineEdit(&window);
        row->addWidget(sidebarField);
        // Something lies behind the page area: a button under the container.
        auto* pageArea = new QWidget(&window);
        pageArea->setMinimumSize(500, 400);
        behind = new QPushButton(QStringLiteral("behind"), pageArea);
        behind->setGeometry(0, 0, 500, 400);
        // Created after the button, with the same parent and the same 500 by 400 rectangle, so Qt
        // stacks the container on top of it. A click then reaches the button if the container lets
        // it through.
        container = new SettingsPageContainer(store, defaults, pages, appearance, pageArea);
        container->setGeometry(0, 0, 500, 400);
        row->addWidget(pageArea, 1);
        window.resize(700, 400);
    }

    // Returns null when the route has no mounted content, as for a dropped route or for Music off
    // screen, and also when the page has no child named field. Ask again after a rebuild, since an
    // earlier pointer belongs to the destroyed view.
    QLineEdit* field(SettingsPage page, SettingsSurface surface = SettingsSurface::dock) const
    {
        SettingsPageContent* content = container->content({surface, page});
        return content ? content->findChild<QLineEdit*>(QStringLiteral("field")) : nullptr;
    }

    // Keyboard focus needs an active window, and activation arrives from the window system later,
    // hence the wait of up to 5 seconds. The return type has to stay void because ASSERT_TRUE
    // returns from the function it stands in.
    void showAndActivate()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 5000));
    }
};

SettingsPageRoute dock(SettingsPage page)
{
    return {SettingsSurface::dock, page};
}

// The recent list runs from oldest to newest and holds four routes. Showing music, search,
// connections, permissions and tools pushes music off the front. Showing search again moves it to
// the end; music then comes back and drops connections, and tools on the notch drops permissions.
TEST(SettingsPageContainer, KeepsTheFourMostRecentRoutes)
{
    HostFixture f;
    const std::vector<SettingsPage> order{SettingsPage::music, SettingsPage::search, SettingsPage::connections,
                                          SettingsPage::permissions, SettingsPage::tools};
    for (SettingsPage page : order)
        f.container->showPage(page, SettingsSurface::dock);
    // The first is gone, four hosting views are left.
    EXPECT_EQ(f.container->hostingView(dock(SettingsPage::music)), nullptr);
    EXPECT_EQ(f.container->activity(dock(SettingsPage::music)), nullptr);
    // The test processes no events before this count, so a dropped hosting view has to leave the
    // container's children within showPage. One that was still a child while waiting for deferred
    // deletion would make it five.
    EXPECT_EQ(f.container->findChildren<QWidget*>(QStringLiteral("SettingsHostingView"), Qt::FindDirectChildrenOnly)
                  .size(),
              4);
    EXPECT_EQ(f.container->recentRoutes(),
              (std::vector<SettingsPageRoute>{dock(SettingsPage::search), dock(SettingsPage::connections),
                                               dock(SettingsPage::permissions), dock(SettingsPage::tools)}));

    // A recent route comes back to the end, and nothing else is dropped.
    QWidget* searchView = f.container->hostingView(dock(SettingsPage::search));
    f.container->showPage(SettingsPage::search, SettingsSurface::dock);
    // Compares the hosting view rather than the build count, because a recent route can keep its
    // hosting view while its content is built again.
    EXPECT_EQ(f.container->hostingView(dock(SettingsPage::search)), searchView);
    EXPECT_EQ(f.container->recentRoutes(),
              (std::vector<SettingsPageRoute>{dock(SettingsPage::connections), dock(SettingsPage::permissions),
                                               dock(SettingsPage::tools), dock(SettingsPage::search)}));

    // The dropped route is built anew.
    f.container->showPage(SettingsPage::music, SettingsSurface::dock);
    EXPECT_NE(f.container->hostingView(dock(SettingsPage::music)), nullptr);
    EXPECT_EQ(f.builds[SettingsPage::music], 2);
    EXPECT_EQ(f.container->hostingView(dock(SettingsPage::connections)), nullptr);

    // A shared page has a copy of its own on each surface.
    f.container->showPage(SettingsPage::tools, SettingsSurface::notch);
    // Surface and page together form the key, so tools on the notch counts as a route of its own
    // against the limit of four.
    EXPECT_NE(f.container->hostingView({SettingsSurface::notch, SettingsPage::tools}),
              f.container->hostingView(dock(SettingsPage::tools)));
    EXPECT_EQ(f.container->activeRoutes(), (std::set<SettingsPageRoute>{{SettingsSurface::notch, SettingsPage::tools}}));

    // The checks follow without an event turn, so the stop has to clear the views, the routes and
    // the selection before it returns.
    f.container->stopPresentation();
    EXPECT_TRUE(f.container->activeRoutes().empty());
    EXPECT_TRUE(f.container->recentRoutes().empty());
    EXPECT_EQ(f.container->selected(), std::nullopt);
    EXPECT_TRUE(f.container->findChildren<QWidget*>(QStringLiteral("SettingsHostingView")).isEmpty());
}

// Two rules meet here. Behavior keeps its content as long as its route is recent, while Music
// loses its content off screen even though its route stays in the list. Dropping the route
// releases both kinds.
TEST(SettingsPageContainer, RetainedPagesKeepTheirStateWhileRecentOthersStartFresh)
{
    HostFixture f;
    f.container->showPage(SettingsPage::behavior, SettingsSurface::dock);
    f.field(SettingsPage::behavior)->setText(QStringLiteral("kept"));
    f.container->showPage(SettingsPage::music, SettingsSurface::dock);
    f.field(SettingsPage::music)->setText(QStringLiteral("dropped"));

    // Off screen, Behavior keeps its view, Music has none.
    const SettingsPageActivity* behavior = f.container->activity(dock(SettingsPage::behavior));
    ASSERT_NE(behavior, nullptr);
    EXPECT_TRUE(behavior->contentMounted());
    EXPECT_FALSE(behavior->active());
    EXPECT_FALSE(behavior->interactionEnabled());
    EXPECT_FALSE(f.container->hostingView(dock(SettingsPage::behavior))->isVisible());

    f.container->showPage(SettingsPage::search, SettingsSurface::dock);
    // Music is still among the recent routes, so its activity exists and can be dereferenced. A
    // dropped route has a null activity instead.
    EXPECT_FALSE(f.container->activity(dock(SettingsPage::music))->contentMounted());
    EXPECT_EQ(f.container->content(dock(SettingsPage::music)), nullptr);

    // Back after three other routes: the state is there.
    f.container->showPage(SettingsPage::connections, SettingsSurface::dock);
    // Behavior is now the oldest of four (behavior, music, search, connections), one new route
    // away from being dropped. Showing it moves it to the end and so restarts that count.
    f.container->showPage(SettingsPage::behavior, SettingsSurface::dock);
    EXPECT_EQ(f.field(SettingsPage::behavior)->text(), "kept");
    EXPECT_EQ(f.builds[SettingsPage::behavior], 1);
    // Music, shown again straight away, starts fresh.
    f.container->showPage(SettingsPage::music, SettingsSurface::dock);
    EXPECT_EQ(f.field(SettingsPage::music)->text(), "");
    EXPECT_EQ(f.builds[SettingsPage::music], 2);

    // After four other routes Behavior was released.
    for (SettingsPage page : {SettingsPage::search, SettingsPage::connections, SettingsPage::permissions})
        f.container->showPage(page, SettingsSurface::dock);
    // Counted from Behavior's last showing, music, search, connections and permissions are newer
    // and fill the four places.
    EXPECT_EQ(f.container->activity(dock(SettingsPage::behavior)), nullptr);
    f.container->showPage(SettingsPage::behavior, SettingsSurface::dock);
    EXPECT_EQ(f.field(SettingsPage::behavior)->text(), "");
    EXPECT_EQ(f.builds[SettingsPage::behavior], 2);
}

TEST(SettingsPageContainer, ShowingTheShownRouteChangesNothing)
{
    HostFixture f;
    // The window has to be visible: a hidden one skips fades, and the isFadingIn check after the
    // repeated showPage would then prove nothing.
    f.showAndActivate();
    f.container->showPage(SettingsPage::music, SettingsSurface::dock);
    f.container->showPage(SettingsPage::search, SettingsSurface::dock);
    // The change from music to search starts a fade. Once it has ended, a fade seen after the
    // repeated showPage would have to be a new one.
    ASSERT_TRUE(waitUntil([&] { return !f.container->isFadingIn(); }, 2000));
    const auto recent = f.container->recentRoutes();
    QWidget* shown = f.container->current();
    f.container->showPage(SettingsPage::search, SettingsSurface::dock);
    EXPECT_FALSE(f.container->isFadingIn());
    EXPECT_EQ(f.container->current(), shown);
    EXPECT_EQ(f.container->recentRoutes(), recent);
    EXPECT_EQ(f.builds[SettingsPage::search], 1);
    EXPECT_TRUE(f.container->activity(dock(SettingsPage::search))->active());
}

// Each case acts between a first showPage and the next event turn, then checks what is left.
// Search is the request that must be dropped in the four cases: by a later request, a stop, a
// direct show or a cancel.
TEST(SettingsPageContainer, ScheduledChangesCoalesceAndStaleOnesDoNothing)
{
    struct Case {
        const char* what;
        std::function<void(SettingsPageContainer&)> during;
        // Empty means that no route is selected at the end, as after stopPresentation.
        std::optional<SettingsPage> shown;
    };
    const std::vector<Case> cases{
        {"the latest request wins",
         [](SettingsPageContainer& c) {
             c.schedule(SettingsPage::search, SettingsSurface::dock, true);
             c.schedule(SettingsPage::connections, SettingsSurface::dock, true);
         },
         SettingsPage::connections},
        {"a stop drops the request",
         [](SettingsPageContainer& c) {
             c.schedule(SettingsPage::search, SettingsSurface::dock, true);
             c.stopPresentation();
         },
         std::nullopt},
        {"a direct show drops the request",
         [](SettingsPageContainer& c) {
             c.schedule(SettingsPage::search, SettingsSurface::dock, true);
             c.showPage(SettingsPage::tools, SettingsSurface::dock);
         },
         SettingsPage::tools},
        {"a cancelled request stays cancelled after a new one",
         [](SettingsPageContainer& c) {
             c.schedule(SettingsPage::search, SettingsSurface::dock, true);
             c.cancelPendingPresentation();
             c.schedule(SettingsPage::permissions, SettingsSurface::dock, true);
         },
         SettingsPage::permissions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps build counts and queued requests from leaking into the
        // next one.
        HostFixture f;
        f.container->showPage(SettingsPage::music, SettingsSurface::dock);
        c.during(*f.container);
        // Nothing is presented before the next turn.
        if (c.shown != SettingsPage::tools && c.shown) {
            // Tools is left out because a direct show takes effect at once, and the empty case
            // because a stop clears the selection at once.
            EXPECT_EQ(f.container->selected(), dock(SettingsPage::music));
        }
        // The second pass gives work queued during the first its turn, so a stale request that
        // runs late still shows up in the checks below.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(f.container->hasPendingPresentation());
        if (c.shown)
            EXPECT_EQ(f.container->selected(), dock(*c.shown));
        else
            EXPECT_EQ(f.container->selected(), std::nullopt);
        // The replaced request was never built.
        EXPECT_EQ(f.builds[SettingsPage::search], 0);
        EXPECT_LE(f.container->activeRoutes().size(), 1u);
    }
}

// Gating is separate from showing: the route stays active and its view mounted while interaction
// is off. The field pointer taken at the start can be used to the end because nothing is rebuilt.
TEST(SettingsPageContainer, GatingTakesClicksFocusAndScreenReadersAwayWithoutRebuilding)
{
    HostFixture f;
    f.showAndActivate();
    f.container->showPage(SettingsPage::music, SettingsSurface::dock);
    QLineEdit* field = f.field(SettingsPage::music);
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());
    field->setText(QStringLiteral("typed"));

    // The shown route with another enabled flag: only the gate changes, and
    // on the next turn.
    f.container->schedule(SettingsPage::music, SettingsSurface::dock, false);
    EXPECT_TRUE(f.container->interactionEnabled());
    QApplication::processEvents();
    EXPECT_FALSE(f.container->interactionEnabled());
    // When a focused widget is disabled, Qt by default passes focus along the tab order. The
    // container has to prevent that, or the user's typing would go on in another field.
    EXPECT_FALSE(field->hasFocus());
    // Cleared, not handed to the sidebar's field.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_TRUE(isHiddenFromAccessibility(f.container->content(dock(SettingsPage::music))));
    EXPECT_TRUE(f.container->activity(dock(SettingsPage::music))->active());
    EXPECT_FALSE(f.container->activity(dock(SettingsPage::music))->interactionEnabled());
    // A click on the page area reaches the button behind the container.
    const QPoint inPage = f.container->mapTo(&f.window, QPoint(50, 20));
    // childAt skips widgets that are transparent for mouse events, so it resolves the point much
    // as a click would. The same point gives the button while the gate is closed and the field
    // once it is open again.
    EXPECT_EQ(f.window.childAt(inPage), f.behind);

    f.container->schedule(SettingsPage::music, SettingsSurface::dock, true);
    QApplication::processEvents();
    EXPECT_TRUE(field->isEnabled());
    EXPECT_FALSE(isHiddenFromAccessibility(f.container->content(dock(SettingsPage::music))));
    EXPECT_EQ(field->text(), "typed");
    EXPECT_EQ(f.builds[SettingsPage::music], 1);
    EXPECT_EQ(f.window.childAt(inPage), field);
}

// Behavior is the outgoing page because its field survives off screen, so its focus and visibility
// can still be queried after the change.
TEST(SettingsPageContainer, ChangingPageClearsOnlyFocusInsideTheOutgoingPage)
{
    HostFixture f;
    f.showAndActivate();
    f.container->showPage(SettingsPage::behavior, SettingsSurface::dock);
    f.field(SettingsPage::behavior)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(f.field(SettingsPage::behavior)->hasFocus());
    f.container->showPage(SettingsPage::music, SettingsSurface::dock);
    EXPECT_FALSE(f.field(SettingsPage::behavior)->hasFocus());
    // The focus is cleared, not handed on to the next field in the window.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // The retained page off screen takes no clicks and reads as invisible.
    QLineEdit* kept = f.field(SettingsPage::behavior);
    EXPECT_FALSE(kept->isVisible());
    EXPECT_TRUE(f.container->hostingView(dock(SettingsPage::behavior))->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Qt caches and owns the returned interface, so the test does not delete it.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(kept);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->state().invisible);

    f.sidebarField->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(f.sidebarField->hasFocus());
    f.container->showPage(SettingsPage::search, SettingsSurface::dock);
    // The sidebar field lies outside the outgoing page, so a page change must not interrupt
    // someone typing there.
    EXPECT_TRUE(f.sidebarField->hasFocus());
}

// A fade needs an earlier page, a visible window and motion allowed. The rows switch off at most
// one of the last two, and the first showPage in each run covers the case without an earlier page.
TEST(SettingsPageContainer, LaterPagesFadeInOnlyInAVisibleWindowWithMotion)
{
    struct Case {
        const char* what;
        bool visible;
        bool reduceMotion;
        bool fades;
    };
    const std::vector<Case> cases{
        {"visible window", true, false, true},
        {"reduce motion", true, true, false},
        {"hidden window", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostFixture f;
        f.appearance.set({.reduceMotion = c.reduceMotion});
        if (c.visible)
            f.window.show();
        f.container->showPage(SettingsPage::music, SettingsSurface::dock);
        // The first page never fades.
        EXPECT_FALSE(f.container->isFadingIn());
        f.container->showPage(SettingsPage::search, SettingsSurface::dock);
        EXPECT_EQ(f.container->isFadingIn(), c.fades);
        if (c.fades) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(f.container->current()->graphicsEffect());
            ASSERT_NE(effect, nullptr);
            // Read before the test processes events, so this is still the starting opacity; the
            // tolerance accepts 0.30 to 0.40.
            EXPECT_NEAR(effect->opacity(), 0.35, 0.05);
            // It ends at full opacity with the effect gone.
            EXPECT_TRUE(waitUntil([&] { return !f.container->isFadingIn(); }, 2000));
            // An effect left in place would keep routing the page's painting through it, even at
            // full opacity.
            EXPECT_EQ(f.container->current()->graphicsEffect(), nullptr);
        }
    }
}

// A face runs live when its own flag is on and its page is on screen. A container that simply
// switched every face on when the page returns would be caught by the still one.
TEST(SettingsPageContainer, WidgetFacesRunLiveOnlyOnThePageOnScreen)
{
    HostFixture f;
    // Behavior (kept alive off screen) shows a live face and a still one of its own.
    QPointer<WidgetView> live;
    QPointer<WidgetView> still;
    // Takes the place of the fixture's builder for Behavior, so it has to be added before the
    // first showPage. This page has no field child and leaves builds untouched.
    f.pages.add(SettingsPage::behavior, [&](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        auto* view = new QWidget(parent);
        live = new WidgetView(request.store, withSessionServices(request.store), DockWidget::create(WidgetKind::clock), 90, std::nullopt, std::nullopt,
                              view);
        still = new WidgetView(request.store, withSessionServices(request.store), DockWidget::create(WidgetKind::clock), 90, std::nullopt, std::nullopt,
                               view);
        still->setLive(false);
        return view;
    });
    f.container->showPage(SettingsPage::behavior, SettingsSurface::dock);
    ASSERT_TRUE(live && still);
    EXPECT_TRUE(live->live());
    EXPECT_FALSE(still->live());

    f.container->showPage(SettingsPage::music, SettingsSurface::dock);
    // Fatal on failure, because an unmounted page would have destroyed both faces and the next
    // lines dereference them.
    ASSERT_TRUE(f.container->activity(dock(SettingsPage::behavior))->contentMounted());
    EXPECT_FALSE(live->live());
    EXPECT_FALSE(still->live());

    // Back on screen, the page's own still face stays still.
    f.container->showPage(SettingsPage::behavior, SettingsSurface::dock);
    EXPECT_TRUE(live->live());
    EXPECT_FALSE(still->live());
}

} // namespace
