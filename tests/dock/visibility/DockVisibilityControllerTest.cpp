/*
 * Runs DockVisibilityController against a scripted world and a real panel widget, and checks when
 * the dock shows, slides and goes away. The world supplies the clock, the pointer, the buttons,
 * the current desktop and the window-state reads, so a test changes a value there, notifies the
 * controller where needed and advances the clock. A layout has to come first: it hands over the
 * screen and frame and starts the reading that opens the window gate, without which the dock stays
 * hidden. Results are read from the panel's geometry, the store's visible flag, the controller's
 * state and the posted notices. Many tests step the clock to just before and just after a delay,
 * so changing a delay in the controller breaks them on purpose.
 */
#include "dock/visibility/DockVisibilityController.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/visibility/DockVisibilityScript.h"
#include "platform/AppNotifications.h"
#include "platform/DockWindowRole.h"
#include "platform/memory/MemoryDockWindowRole.h"
#include "platform/memory/MemoryPointerMonitor.h"
#include "platform/memory/MemoryWorkspace.h"
#include "platform/SystemDockRecovery.h"
#include "dock/model/PermissionSnapshot.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The notices posted for one panel, in order.
class VisibilityNotices {
public:
    VisibilityNotices(AppNotifications& notifications, QWidget* panel)
    {
        // The lambda captures this and the connection has no receiver object to end it, so the
        // handle is kept and the destructor disconnects. Otherwise a notice posted after the
        // test's local object is gone would write into dead memory.
        m_connection = QObject::connect(
            &notifications, &AppNotifications::posted,
            [this, panel](const QString& name, const QVariant& object, const QVariantMap& info) {
                // Space transitions are counted whatever object they carry; the suspension notices
                // below count just for the watched panel.
                if (name == NotificationName::spaceTransition) {
                    ++spaceTransitions;
                    return;
                }
                if (name != NotificationName::compositorSuspensionChanged || object.value<QObject*>() != panel)
                    return;
                const QVariant suspended = info.value(QStringLiteral("suspended"));
                // toBool would quietly turn a missing entry into false, so the type is checked
                // first. The two other entries are read without such a check, and a missing one
                // counts as false.
                EXPECT_EQ(suspended.typeId(), QMetaType::Bool);
                values.append(suspended.toBool());
                transitions.append(info.value(QStringLiteral("spaceTransition")).toBool());
                notch.append(info.value(QStringLiteral("notchSuspended")).toBool());
            });
    }
    ~VisibilityNotices() { QObject::disconnect(m_connection); }

    // The three lists grow together, so the same index in each describes the same notice.
    QList<bool> values;
    QList<bool> transitions;
    QList<bool> notch;
    int spaceTransitions = 0;

private:
    QMetaObject::Connection m_connection;
};

class DockVisibilityControllerTest : public DockStoreFixture {
public:
    void SetUp() override
    {
        store = makeStore();
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        // As a QRectF the geometry's bottom is top plus height, while QRect::bottom is one less.
        // The edge, hidden and trigger positions in these tests all build on the QRectF value.
        screenFrame = QRectF(screen->geometry());
        // On a 1920 x 1080 screen at the origin this gives x = 960 - 200 = 760 and y = 1080 - 70 =
        // 1010, so the dock ends at 1074, 6 pixels above the screen's bottom. Rounding the centre
        // keeps the frame on whole pixels on a screen of odd width, as the comparisons with
        // toRect() need.
        frame = QRectF(std::round(screenFrame.center().x()) - 200, screenFrame.bottom() - 70, 400, 64);
        // A pointer resting on the dock or at the edge would hold or reveal it, so each test
        // starts with the pointer far from both.
        world.pointer = away();
    }

    std::unique_ptr<DockVisibilityController> makeController(DockBehaviorPreferences preferences = {},
                                                             bool observes = false)
    {
        // The controller gets the panel by reference. A test that wants a fresh panel therefore
        // has to replace it before making the controller, and the old controller has to be
        // finished by then. The callback records the screens for which the controller asks for a
        // rebuild.
        return std::make_unique<DockVisibilityController>(*panel, *store, preferences, world.environment(observes),
                                                          [this](QScreen* screen) { rebuilt.append(screen); });
    }

    // A controller whose panel's window-manager role the test reads.
    std::unique_ptr<DockVisibilityController> makeController(MemoryDockWindowRole& role,
                                                             DockBehaviorPreferences preferences = {})
    {
        DockVisibilityEnvironment environment = world.environment(false);
        // A plain pointer: the role has to outlive the controller, so the tests declare it first.
        // System observation is off here.
        environment.windowRole = &role;
        return std::make_unique<DockVisibilityController>(*panel, *store, preferences, environment,
                                                          [this](QScreen* screen) { rebuilt.append(screen); });
    }

    // The frame whose screen edge the panel keeps now; none when it keeps
    // none (or never had a native window to keep one with).
    std::optional<QRect> keptEdge() const
    {
        // A widget has no window handle until its native window is created, so a panel that was
        // never shown can end up here with null.
        const QWindow* window = panel->windowHandle();
        return window ? DockWindowRole::reservedEdge(*window) : std::nullopt;
    }

    static DockBehaviorPreferences autoHiding()
    {
        DockBehaviorPreferences preferences;
        preferences.autoHide = true;
        return preferences;
    }

    QPointF away() const { return QPointF(screenFrame.center().x(), screenFrame.top() + 50); }
    // On a screen 1080 high this is y = 1078, inside the trigger strip, which covers the last 4
    // pixels from 1076 to 1080.
    QPointF edge() const { return QPointF(screenFrame.center().x(), screenFrame.bottom() - 2); }
    QPointF onDock() const { return frame.center(); }
    QRect hiddenRect() const
    {
        // The panel waits with its top 4 pixels below the screen's bottom, so no row of it remains
        // on the screen while its x and size stay those of the shown frame.
        return QRectF(frame.x(), screenFrame.bottom() + 4, frame.width(), frame.height()).toRect();
    }

    // Moves the pointer as one motion event, far enough in time from the
    // last one that the throttle lets it through.
    void movePointer(DockVisibilityController& controller, const QPointF& point)
    {
        // Changing the wall time directly runs no timers. The throttle sees 0.1 s gone by while
        // pending reveals and hides stay where they were, so a test can move the pointer several
        // times without a delay running out.
        world.clock.wall += 0.1;
        world.pointer = point;
        controller.handlePointer(DockPointerEvent::mouseMoved);
    }

    // Lays the dock out and lets the state settle and the slide end.
    void settle(DockVisibilityController& controller)
    {
        controller.layout(screen, frame, false, false);
        // One second is longer than the 0.8 s deadline for the window state and longer than the
        // hide delay of 0.5 s plus a slide of 0.22 s, so whichever way the layout is decided, it
        // is over by now.
        world.clock.advance(1);
    }

    // Both halves are needed: a panel in the middle of a slide is visible but elsewhere, and a
    // withdrawn one may still have the right geometry.
    bool shownAtFrame() const { return panel->isVisible() && panel->geometry() == frame.toRect(); }

    ScriptedDockWorld world;
    std::unique_ptr<DockStore> store;
    std::unique_ptr<QWidget> panel;
    QScreen* screen = nullptr;
    QRectF screenFrame;
    QRectF frame;
    QList<QScreen*> rebuilt;
};

// ---- Layout and the window state ----

TEST_F(DockVisibilityControllerTest, LayoutShowsTheDockOnlyOnceTheWindowStateIsAccepted)
{
    // Holding the reads opens the gap between asking for the window state and getting it, in which
    // the dock must not appear.
    world.holdReads = true;
    auto controller = makeController();
    controller->layout(screen, frame, false, false);
    EXPECT_FALSE(controller->windowGate().ready());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(controller->hidden());
    ASSERT_EQ(world.heldReads.size(), 1u);

    // The answer alone opens the gate and starts the slide, with no clock step in between; the
    // panel is already visible but still in its hidden place.
    world.answerHeld();
    EXPECT_TRUE(controller->windowGate().ready());
    EXPECT_EQ(controller->currentSpaceID(), std::optional<quint64>(1));
    EXPECT_FALSE(controller->hidden());
    // It slides up from below the screen in half the slide time.
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), hiddenRect());
    // 0.06 s falls inside the 0.11 s slide, so the panel is somewhere between both frames; the
    // next step makes 0.12 s and ends it.
    world.clock.advance(0.06);
    EXPECT_LT(panel->geometry().y(), hiddenRect().y());
    EXPECT_GT(panel->geometry().y(), frame.y());
    world.clock.advance(0.06);
    EXPECT_EQ(panel->geometry(), frame.toRect());
    EXPECT_TRUE(store->dockVisible());
    EXPECT_TRUE(rebuilt.isEmpty());
}

TEST_F(DockVisibilityControllerTest, WithoutAnAnswerTheDeadlineDecidesFromTheDesktop)
{
    struct Case {
        const char* name;
        std::optional<DesktopSpace> space;
        bool shown;
        bool fullscreen;
    };
    const std::vector<Case> cases{
        {"a plain desktop", DesktopSpace{4, false}, true, false},
        {"a full-screen window in front", DesktopSpace{4, true}, false, true},
        {"a desktop that cannot be read counts as full screen", std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        world.holdReads = true;
        // The world is shared by the cases, and a read held for the previous controller must not
        // be left over for this one.
        world.heldReads.clear();
        world.space = c.space;
        auto controller = makeController();
        controller->layout(screen, frame, false, false);
        // 0.79 s and then 0.81 s enclose the deadline of 0.8 s. The reads are never answered here,
        // so the gate can open through the deadline alone, using the desktop value set above.
        world.clock.advance(0.79);
        EXPECT_FALSE(controller->windowGate().ready());
        world.clock.advance(0.02);
        EXPECT_TRUE(controller->windowGate().ready());
        EXPECT_EQ(controller->fullscreen(), c.fullscreen);
        world.clock.advance(0.5);
        EXPECT_EQ(panel->isVisible(), c.shown);
        EXPECT_EQ(controller->hidden(), !c.shown);
        controller->stop();
    }
}

TEST_F(DockVisibilityControllerTest, AnUnverifiedReadingMustHoldBeforeItIsAccepted)
{
    // The snapshot no longer follows the desktop and names no Space, so nothing confirms it and it
    // has to prove itself by staying the same.
    world.readsFollowSpace = false;
    world.space = std::nullopt;
    world.snapshot = WindowStateSnapshot{}; // not full screen, no Space
    auto controller = makeController();
    controller->layout(screen, frame, false, false);
    EXPECT_FALSE(controller->windowGate().ready());
    world.clock.advance(0.1); // read again after 0.08 s: not yet 0.12 s
    EXPECT_FALSE(controller->windowGate().ready());
    // The reads fall at 0, 0.08 and 0.16 s. At 0.1 s the reading has held for just 0.08 s; the
    // third read finds it unchanged after 0.16 s, past the required 0.12 s, and opens the gate.
    // Hence at least three reads.
    world.clock.advance(0.1);
    EXPECT_TRUE(controller->windowGate().ready());
    EXPECT_GE(world.reads, 3);
    world.clock.advance(0.2);
    EXPECT_TRUE(shownAtFrame());
}

TEST_F(DockVisibilityControllerTest, HiddenByHandAndSuspendedLayoutsKeepThePanelOut)
{
    struct Case {
        const char* name;
        bool manuallyHidden;
        bool suspended;
        bool shown;
    };
    const std::vector<Case> cases{
        {"plain", false, false, true},
        {"hidden by hand", true, false, false},
        {"suspended", false, true, false},
        {"suspended and hidden by hand", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        auto controller = makeController();
        // Both states are set before the first layout, so the dock must stay out from the
        // beginning instead of appearing and being withdrawn.
        if (c.manuallyHidden)
            controller->toggleManually();
        if (c.suspended)
            controller->setSuspended(true);
        settle(*controller);
        EXPECT_EQ(panel->isVisible(), c.shown);
        EXPECT_EQ(controller->hidden(), !c.shown);
        EXPECT_EQ(store->dockVisible(), c.shown);
        // Hiding by hand does not stop the window state from being accepted, while a suspension
        // keeps the gate closed.
        EXPECT_EQ(controller->windowGate().ready(), !c.suspended);
        // The frame is remembered even when the panel stays out, since showing it later needs a
        // place to go to.
        EXPECT_EQ(controller->shownFrame(), frame);
        controller->stop();
    }
}

// ---- The screen edge a shown dock keeps ----

TEST_F(DockVisibilityControllerTest, AShownDockKeepsItsScreenEdgeAndGivesItBackWheneverItGoes)
{
    // Declared before the controller, which holds a pointer to it and so has to be destroyed
    // first.
    MemoryDockWindowRole role;
    auto controller = makeController(role);
    settle(*controller);
    ASSERT_TRUE(shownAtFrame());
    EXPECT_EQ(keptEdge(), frame.toRect());

    // A wider dock keeps the wider edge at once.
    frame.adjust(-50, -10, 50, 0);
    // The frame grows from 400 x 64 to 500 x 74 with its bottom unchanged. The kept edge is
    // compared before the clock moves, so it has to follow the layout itself and not the end of
    // the resize.
    controller->layout(screen, frame, false, true);
    EXPECT_EQ(keptEdge(), frame.toRect());
    world.clock.advance(1);
    ASSERT_TRUE(shownAtFrame());

    // Hidden by hand it keeps nothing; shown again it keeps the edge again.
    controller->toggleManually();
    // Checked before the clock advances: the edge is given back when the hiding starts, not when
    // the slide is over, so other windows can use the room at once.
    EXPECT_EQ(keptEdge(), std::nullopt);
    world.clock.advance(1);
    controller->toggleManually();
    world.clock.advance(1);
    ASSERT_TRUE(shownAtFrame());
    EXPECT_EQ(keptEdge(), frame.toRect());

    // Auto-hide switched on (as the status menu does): the edge goes back
    // at once, before the dock has even slid away; switched off, it comes
    // back with the dock.
    controller->setPreferences(autoHiding());
    // Changing the preferences is followed by updating the monitors and then by evaluating, so
    // that the decision is taken with the new preferences and the matching monitors in place.
    controller->updateMonitors();
    controller->evaluate();
    EXPECT_EQ(keptEdge(), std::nullopt);
    // The pointer is away, so the hide delay of 0.5 s and the 0.22 s slide both fit into these 2
    // s.
    world.clock.advance(2);
    ASSERT_TRUE(controller->hidden());
    controller->setPreferences({});
    controller->updateMonitors();
    controller->evaluate();
    world.clock.advance(1);
    ASSERT_TRUE(shownAtFrame());
    EXPECT_EQ(keptEdge(), frame.toRect());

    // Handed back to the system dock (suspended), and when it stops.
    controller->setSuspended(true);
    EXPECT_EQ(keptEdge(), std::nullopt);
    controller->setSuspended(false);
    world.clock.advance(1);
    ASSERT_TRUE(shownAtFrame());
    EXPECT_EQ(keptEdge(), frame.toRect());
    controller->stop();
    EXPECT_EQ(keptEdge(), std::nullopt);
}

TEST_F(DockVisibilityControllerTest, ADockThatComesUpOnlyAtTheEdgeKeepsNoScreenEdge)
{
    struct Case {
        const char* name;
        bool autoHide;
        bool fullscreen;
    };
    const std::vector<Case> cases{
        {"auto-hide", true, false},
        {"over a full-screen window", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        world.space = DesktopSpace{1, c.fullscreen};
        world.pointer = away();
        MemoryDockWindowRole role;
        DockBehaviorPreferences preferences;
        preferences.autoHide = c.autoHide;
        auto controller = makeController(role, preferences);
        settle(*controller);
        ASSERT_TRUE(controller->hidden());
        // Revealed at the edge (after the dwell over full screen).
        movePointer(*controller, edge());
        // 0.3 s outlasts the 0.28 s dwell that a full-screen window asks for; with auto-hide on a
        // plain desktop the dock is out long before. Moving onto the dock then keeps it from
        // hiding again.
        world.clock.advance(0.3);
        movePointer(*controller, onDock());
        world.clock.advance(1);
        ASSERT_TRUE(shownAtFrame());
        // The whole record of reservations is searched, not just the last state, so an edge that
        // was taken for a moment and given back would be noticed too.
        for (const MemoryDockWindowRole::EdgeReservation& reservation : role.edgeReservations())
            EXPECT_EQ(reservation.frame, std::nullopt);
        EXPECT_EQ(keptEdge(), std::nullopt);
        controller->stop();
    }
}

// ---- Auto-hide: the reveal and hide timing ----

TEST_F(DockVisibilityControllerTest, AutoHideRevealsAtTheEdgeAtOnceAndHidesAfterTheHideDelay)
{
    auto controller = makeController(autoHiding());
    settle(*controller);
    ASSERT_TRUE(controller->hidden());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(store->dockVisible());

    // The edge on a desktop: revealed without waiting, slid up in 0.11 s.
    movePointer(*controller, edge());
    // Advancing by zero runs the work that is already due. The reveal is scheduled without a delay
    // but not carried out inside the pointer event.
    world.clock.advance(0);
    EXPECT_FALSE(controller->hidden());
    world.clock.advance(0.12);
    EXPECT_TRUE(shownAtFrame());
    EXPECT_TRUE(store->dockVisible());

    // On the dock it stays however long.
    movePointer(*controller, onDock());
    world.clock.advance(5);
    EXPECT_TRUE(shownAtFrame());

    // Leaving: hidden after 0.5 s, not before, sliding for 0.22 s.
    movePointer(*controller, away());
    // The delay counts from the move away: at 0.49 s the dock is still wanted, at 0.51 s it is
    // not.
    world.clock.advance(0.49);
    EXPECT_FALSE(controller->hidden());
    EXPECT_TRUE(shownAtFrame());
    world.clock.advance(0.02);
    EXPECT_TRUE(controller->hidden());
    // At 0.61 s the panel is on its way down, which takes until about 0.72 s. hidden() already
    // tells the decision, while the panel and the store's flag stay visible until the slide has
    // ended, as the step to 0.76 s shows.
    world.clock.advance(0.1);
    EXPECT_TRUE(panel->isVisible()); // still sliding
    EXPECT_TRUE(store->dockVisible());
    world.clock.advance(0.15);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), hiddenRect());
    EXPECT_FALSE(store->dockVisible());
}

TEST_F(DockVisibilityControllerTest, ComingBackOrAHoldBeforeTheHideDelayKeepsTheDock)
{
    struct Case {
        const char* name;
        // Runs 0.2 s after the pointer has left, inside the hide delay. The check comes 0.4 s
        // later, 0.6 s after leaving, so the dock is hidden by then unless the step held or
        // cancelled it.
        std::function<void(DockVisibilityControllerTest&, DockVisibilityController&)> meanwhile;
        bool hidden;
    };
    const std::vector<Case> cases{
        {"nothing happens", [](auto&, auto&) {}, true},
        {"the pointer comes back", [](auto& test, auto& c) { test.movePointer(c, test.onDock()); }, false},
        {"a menu of the dock opens",
         [](auto& test, auto&) {
             // A child of the panel, so the panel deletes it when the next case replaces the
             // panel.
             auto* menu = new QWidget(test.panel.get(), Qt::Popup);
             menu->show();
         },
         false},
        {"the profile switcher does not hold",
         [](auto& test, auto&) {
             auto* switcher = new QWidget(test.panel.get(), Qt::Tool);
             // A visible child window with this object name does not keep the dock out, unlike the
             // popup in the case before.
             switcher->setObjectName(QStringLiteral("PierLane.profileSwitcher"));
             switcher->show();
         },
         true},
        {"a button pressed in the dock is still down",
         [](auto& test, auto& c) {
             // The press has to be reported while the pointer is on the dock, because it is a
             // press begun there that holds it. The pointer leaves afterwards with the button
             // still down.
             test.world.pointer = test.onDock();
             test.world.buttons = 1;
             c.handlePointer(DockPointerEvent::leftMouseDown);
             test.movePointer(c, test.away());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        // The pressed button of one case would otherwise stay down for the next, since the world
        // outlives the controllers.
        world.buttons = 0;
        world.pointer = away();
        auto controller = makeController(autoHiding());
        settle(*controller);
        movePointer(*controller, edge());
        world.clock.advance(0.2);
        movePointer(*controller, onDock());
        movePointer(*controller, away());
        world.clock.advance(0.2);
        c.meanwhile(*this, *controller);
        world.clock.advance(0.4);
        EXPECT_EQ(controller->hidden(), c.hidden);
        controller->stop();
    }
}

TEST_F(DockVisibilityControllerTest, AnOpenMenuHoldsTheDockPastTheHideDelayAndClosingItLetsItHide)
{
    struct Case {
        const char* name;
        // Takes the owning pointer by reference so that a case can either hide the menu or destroy
        // it while it is open. Both have to bring the menu depth back to 0.
        std::function<void(std::unique_ptr<QMenu>&)> close;
    };
    const std::vector<Case> cases{
        {"the menu closes", [](auto& menu) { menu->hide(); }},
        {"the menu is destroyed while open", [](auto& menu) { menu.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        world.pointer = away();
        // Menus are followed just with system observation on, hence the second argument.
        auto controller = makeController(autoHiding(), true);
        settle(*controller);
        ASSERT_TRUE(controller->hidden());
        movePointer(*controller, edge());
        world.clock.advance(0.2);
        ASSERT_FALSE(controller->hidden());
        movePointer(*controller, onDock());

        // A menu with no parent, as the dock's icon and context menus are,
        // opens from the dock; the pointer then wanders off.
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Keep in Dock"));
        // popup returns at once, unlike exec, so the test goes on with the menu open and moves the
        // scripted clock itself.
        menu->popup(onDock().toPoint());
        EXPECT_EQ(controller->menuDepth(), 1);
        movePointer(*controller, away());
        // Six times the hide delay: the menu has to suspend the hiding, not merely put it off
        // once.
        world.clock.advance(3);
        EXPECT_FALSE(controller->hidden());
        EXPECT_TRUE(shownAtFrame());

        // Closing it starts the hide delay from then.
        c.close(menu);
        EXPECT_EQ(controller->menuDepth(), 0);
        // Counted from the closing, 0.45 s is short of the 0.5 s delay and 0.55 s is past it. A
        // delay counted from the pointer's leaving would have run out long ago and hidden the dock
        // here.
        world.clock.advance(0.45);
        EXPECT_FALSE(controller->hidden());
        world.clock.advance(0.1);
        EXPECT_TRUE(controller->hidden());
        controller->stop();
    }
}

TEST_F(DockVisibilityControllerTest, MenusAreNotFollowedWithoutSystemObservationOrAfterStop)
{
    auto unobserved = makeController(autoHiding(), false);
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(10, 10));
    EXPECT_EQ(unobserved->menuDepth(), 0);
    // Closing the menu makes the later popup a new opening, which a controller still listening
    // would count.
    menu.hide();

    auto observed = makeController(autoHiding(), true);
    observed->stop();
    menu.popup(QPoint(10, 10));
    EXPECT_EQ(observed->menuDepth(), 0);
    menu.hide();
}

TEST_F(DockVisibilityControllerTest, ReleasingAButtonPressedInTheDockStartsTheHideDelay)
{
    auto controller = makeController(autoHiding());
    settle(*controller);
    movePointer(*controller, edge());
    world.clock.advance(0.2);
    world.pointer = onDock();
    // The button state is changed before the event is delivered, on the press here and on the
    // release below, so that the controller finds both in agreement.
    world.buttons = 1;
    controller->handlePointer(DockPointerEvent::leftMouseDown);
    movePointer(*controller, away());
    // Four times the hide delay passes with the pointer away, and the button alone holds the dock.
    world.clock.advance(2);
    EXPECT_FALSE(controller->hidden());
    world.buttons = 0;
    // The pointer has been away all along, so the release is the event that starts the delay:
    // still out at 0.45 s, hidden at 0.55 s.
    controller->handlePointer(DockPointerEvent::mouseUp);
    world.clock.advance(0.45);
    EXPECT_FALSE(controller->hidden());
    world.clock.advance(0.1);
    EXPECT_TRUE(controller->hidden());
}

TEST_F(DockVisibilityControllerTest, PointerChangesCloserThanTheThrottleAreDroppedUnlessForcedOrSignificant)
{
    auto controller = makeController(autoHiding());
    settle(*controller);
    movePointer(*controller, edge());
    world.clock.advance(0.2);
    movePointer(*controller, onDock());
    // Inside the dock, a move 0.03 s later that leaves it is significant.
    world.clock.wall += 0.03;
    // 0.03 s is closer than the throttle allows for ordinary moves. Dropping this one would lose
    // the moment the pointer left the dock, and no further event might come to start the hiding.
    world.pointer = away();
    controller->handlePointer(DockPointerEvent::mouseMoved);
    EXPECT_TRUE(controller->hasPendingWork()); // the hide-later was scheduled

    // Back inside 0.03 s after a processed move, then a move within the
    // dock 0.03 s later again: that one carries nothing new and is dropped.
    world.clock.wall += 0.03;
    world.pointer = onDock();
    controller->handlePointer(DockPointerEvent::mouseMoved);
    // Coming back cancels the scheduled hiding, so the crossing in this direction gets past the
    // throttle as well.
    EXPECT_FALSE(controller->hasPendingWork());
    world.clock.wall += 0.03;
    world.pointer = onDock() + QPointF(5, 0);
    // Runs whatever is already due, so that pending work found afterwards could come just from the
    // move that follows.
    world.clock.advance(0);
    controller->handlePointer(DockPointerEvent::mouseMoved);
    EXPECT_FALSE(controller->hasPendingWork());
}

// ---- Full screen ----

TEST_F(DockVisibilityControllerTest, AFullScreenWindowWithdrawsTheDockAndAnEdgeDwellRevealsIt)
{
    // Set before the controller exists, so that its first reading already finds the full-screen
    // window. The dock is withdrawn even though auto-hide is off.
    world.space = DesktopSpace{1, true};
    auto controller = makeController(); // auto-hide off
    settle(*controller);
    EXPECT_TRUE(controller->fullscreen());
    EXPECT_TRUE(controller->hidden());
    EXPECT_FALSE(panel->isVisible());

    // Leaving the edge before the 0.28 s dwell cancels the reveal.
    movePointer(*controller, edge());
    // The dwell is still running at 0.2 s. The move away has to cancel it, otherwise the dock
    // would appear during the 0.5 s that follow.
    world.clock.advance(0.2);
    EXPECT_TRUE(controller->hidden());
    movePointer(*controller, away());
    world.clock.advance(0.5);
    EXPECT_TRUE(controller->hidden());

    // A new touch starts a new dwell; a second edge event does not restart it.
    movePointer(*controller, edge());
    world.clock.advance(0.2);
    movePointer(*controller, edge() + QPointF(30, 0));
    // The first touch is now 0.27 s old, just short of 0.28 s; the next step makes it 0.29 s. Had
    // the second event begun the dwell afresh, the dock would still be hidden then.
    world.clock.advance(0.07);
    EXPECT_TRUE(controller->hidden());
    world.clock.advance(0.02);
    EXPECT_FALSE(controller->hidden());
    EXPECT_TRUE(controller->revealState().fullscreenAuthorized);
    // Over full screen the slide takes the full 0.22 s.
    world.clock.advance(0.15);
    // About 0.16 s into the slide. The short slide of 0.11 s used on a plain desktop would be over
    // by now, so this tells the two apart.
    EXPECT_NE(panel->geometry(), frame.toRect());
    world.clock.advance(0.1);
    EXPECT_TRUE(shownAtFrame());
    EXPECT_TRUE(store->dockVisible());

    // Leaving hides it again after the hide delay.
    movePointer(*controller, away());
    // Longer than the hide delay of 0.5 s: with auto-hide off, a dock revealed over full screen
    // still goes once the pointer leaves.
    world.clock.advance(0.6);
    EXPECT_TRUE(controller->hidden());
}

TEST_F(DockVisibilityControllerTest, EnteringFullScreenWithdrawsAShownDockAtOnce)
{
    auto controller = makeController();
    settle(*controller);
    ASSERT_TRUE(shownAtFrame());
    VisibilityNotices notices(notifications, panel.get());

    // The same desktop, now with a full-screen window: a move to a
    // full-screen Space.
    world.space = DesktopSpace{1, true};
    // The controller compares the desktop with the one it knows and finds the switch by itself.
    // The panel is gone before the clock advances, so it is withdrawn without a slide.
    controller->refreshNativeSpace();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(controller->switching());
    EXPECT_EQ(notices.spaceTransitions, 1);
    world.clock.advance(1);
    EXPECT_FALSE(controller->switching());
    EXPECT_TRUE(controller->fullscreen());
    EXPECT_TRUE(controller->hidden());
    EXPECT_FALSE(panel->isVisible());

    // Leaving full screen brings it back.
    world.space = DesktopSpace{1, false};
    controller->refreshNativeSpace();
    world.clock.advance(1);
    EXPECT_FALSE(controller->fullscreen());
    EXPECT_TRUE(shownAtFrame());
}

TEST_F(DockVisibilityControllerTest, FullScreenHidingOffLeavesTheDockShown)
{
    world.space = DesktopSpace{1, true};
    DockBehaviorPreferences preferences;
    // The full-screen state is still recognised and reported; the preference changes just what
    // follows from it.
    preferences.hideFullscreen = false;
    auto controller = makeController(preferences);
    settle(*controller);
    EXPECT_TRUE(controller->fullscreen());
    EXPECT_TRUE(shownAtFrame());
}

// ---- Overlap ----

TEST_F(DockVisibilityControllerTest, AnOverlappingWindowHidesTheDockOnlyWhenAskedTo)
{
    struct Case {
        const char* name;
        bool hideWhenOverlapped;
        bool overlap;
        bool hidden;
    };
    const std::vector<Case> cases{
        {"overlap, hiding on", true, true, true},
        {"overlap, hiding off", false, true, false},
        {"no overlap, hiding on", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        world.overlap = c.overlap;
        world.pointer = away();
        DockBehaviorPreferences preferences;
        preferences.hideWhenOverlapped = c.hideWhenOverlapped;
        auto controller = makeController(preferences);
        settle(*controller);
        // The overlap is reported whether or not the preference acts on it, so the case with
        // hiding off expects true here and a shown dock.
        EXPECT_EQ(controller->overlap(), c.overlap);
        EXPECT_EQ(controller->hidden(), c.hidden);
        if (c.hidden) {
            // The edge still brings it, and leaving lets it hide again.
            movePointer(*controller, edge());
            // A plain desktop asks for no dwell, so 0.2 s is ample. After leaving, the usual 0.5 s
            // delay applies: out at 0.45 s, hidden at 0.55 s.
            world.clock.advance(0.2);
            EXPECT_FALSE(controller->hidden());
            movePointer(*controller, away());
            world.clock.advance(0.45);
            EXPECT_FALSE(controller->hidden());
            world.clock.advance(0.1);
            EXPECT_TRUE(controller->hidden());
        }
        controller->stop();
    }
}

// ---- Desktop switches ----

TEST_F(DockVisibilityControllerTest, ADesktopSwitchWithdrawsTheDockAndBringsItBackOnceTheDestinationHolds)
{
    auto controller = makeController();
    settle(*controller);
    ASSERT_TRUE(shownAtFrame());
    VisibilityNotices notices(notifications, panel.get());
    // Taken before the change is reported, as the two deadlines checked below, 0.7 s and 1.2 s,
    // count from that moment.
    const double start = world.clock.now;

    // X11 announces no switch ahead: only the change itself.
    world.space = DesktopSpace{2, false};
    // The argument tells whether the notice comes ahead of the switch; false means that the
    // desktop has already changed.
    controller->spaceChanged(false);
    EXPECT_TRUE(controller->switching());
    EXPECT_TRUE(controller->transitionProbeRunning());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(store->dockVisible());
    EXPECT_EQ(notices.spaceTransitions, 1);
    EXPECT_EQ(notices.values, QList<bool>{true});
    EXPECT_EQ(notices.transitions, QList<bool>{true});
    EXPECT_EQ(notices.notch, QList<bool>{true});
    // The gate keeps the Space that was left, which lets it tell the destination from a reading
    // that still shows the origin.
    EXPECT_EQ(controller->transitionGate().origin, std::optional<quint64>(1));
    EXPECT_DOUBLE_EQ(controller->transitionGate().deadline, start + 0.7);
    EXPECT_DOUBLE_EQ(controller->transitionGate().signalDeadline, start + 1.2);

    // The same destination again inside the signal window is the same switch.
    controller->spaceChanged(false);
    EXPECT_EQ(notices.spaceTransitions, 1);

    // The probe reads every 0.05 s; the desktop is accepted once seen for 0.08 s.
    world.clock.advance(0.05);
    // After one tick the new desktop has been seen for 0.05 s, short of 0.08 s. The tick at 0.1 s
    // passes it, ends the switch, stops the probe and posts the notice that lifts the suspension.
    EXPECT_TRUE(controller->switching());
    world.clock.advance(0.05);
    EXPECT_FALSE(controller->switching());
    EXPECT_FALSE(controller->transitionProbeRunning());
    EXPECT_EQ(controller->currentSpaceID(), std::optional<quint64>(2));
    EXPECT_EQ(notices.values, (QList<bool>{true, false}));
    // The dock comes back with the 0.11 s slide, which this step just covers.
    world.clock.advance(0.12);
    EXPECT_TRUE(shownAtFrame());
    EXPECT_TRUE(store->dockVisible());
}

TEST_F(DockVisibilityControllerTest, ASwitchWhoseDestinationNeverShowsEndsAtTheProbeDeadline)
{
    auto controller = makeController();
    settle(*controller);
    // An about-to-change notice while the desktop still reads the origin.
    controller->spaceChanged(true);
    EXPECT_TRUE(controller->transitionGate().awaitingDeparture);
    // A repeat within 0.08 s is the same notice.
    world.clock.advance(0.03);
    // The whole gate is copied and compared, so a repeated notice may not even move a deadline;
    // otherwise repeats could keep a switch going.
    const SpaceTransitionGate gate = controller->transitionGate();
    controller->spaceChanged(true);
    EXPECT_EQ(controller->transitionGate(), gate);

    // 0.63 s after the notice the switch is still waiting. The step below reaches 0.76 s, which
    // leaves room for a probe tick that comes slightly after the 0.7 s deadline.
    world.clock.advance(0.6);
    EXPECT_TRUE(controller->switching());
    // The probe's tick at or after 0.7 s ends it.
    world.clock.advance(0.13);
    EXPECT_FALSE(controller->switching());
    world.clock.advance(1);
    EXPECT_TRUE(shownAtFrame());
    // The desktop never changed, so the dock returns on the Space it came from.
    EXPECT_EQ(controller->currentSpaceID(), std::optional<quint64>(1));
}

TEST_F(DockVisibilityControllerTest, AShowThatSeesAnotherDesktopStartsASwitchInstead)
{
    auto controller = makeController(autoHiding());
    settle(*controller);
    ASSERT_TRUE(controller->hidden());
    // The desktop changes without any notice. The reveal has to look at it again before showing,
    // or the dock would come up on a desktop whose window state it has not read.
    world.space = DesktopSpace{3, false};
    movePointer(*controller, edge());
    world.clock.advance(0);
    EXPECT_TRUE(controller->switching());
    EXPECT_TRUE(controller->hidden());
}

// ---- Sleep and wake ----

TEST_F(DockVisibilityControllerTest, SleepStopsTheServicesAndWithdrawsAndWakeBringsBoth)
{
    auto controller = makeController();
    store->startServices(false);
    settle(*controller);
    ASSERT_TRUE(shownAtFrame());
    ASSERT_TRUE(store->servicesRunning());
    VisibilityNotices notices(notifications, panel.get());

    controller->willSleep();
    // All of this is checked without advancing the clock: before the system sleeps there may be no
    // later moment for timers to finish the work.
    EXPECT_TRUE(controller->sleeping());
    EXPECT_FALSE(store->servicesRunning());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(store->dockVisible());
    EXPECT_FALSE(controller->windowGate().ready());
    EXPECT_EQ(notices.values, QList<bool>{true});
    // Sleep pauses the notch as well, unlike the suspension of the dock alone.
    EXPECT_EQ(notices.notch, QList<bool>{true});

    // Nothing moves the dock while asleep.
    controller->spaceChanged(false);
    // A switch reported during sleep is dropped instead of queued. On waking the window state is
    // read afresh, so nothing is lost.
    EXPECT_FALSE(controller->switching());
    movePointer(*controller, onDock());
    EXPECT_FALSE(panel->isVisible());

    controller->didWake();
    EXPECT_FALSE(controller->sleeping());
    EXPECT_TRUE(store->servicesRunning());
    EXPECT_EQ(notices.values, (QList<bool>{true, false}));
    // The gate was closed on going to sleep, so the dock returns after a new reading and not
    // directly in didWake.
    world.clock.advance(1);
    EXPECT_TRUE(shownAtFrame());
    EXPECT_TRUE(store->dockVisible());
    // The test started the services itself and ends them before the fixture is taken down.
    store->stopServices();
}

// ---- Owner's operations ----

TEST_F(DockVisibilityControllerTest, SuspensionWithdrawsThePanelAndResumingShowsItAtTheLastFrame)
{
    auto controller = makeController();
    // Listening starts before the first layout. As the list below holds a single true, showing the
    // dock for the first time posts no suspension notice.
    VisibilityNotices notices(notifications, panel.get());
    settle(*controller);
    ASSERT_TRUE(shownAtFrame());

    controller->setSuspended(true);
    EXPECT_TRUE(controller->suspended());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller->windowGate().ready());
    EXPECT_FALSE(store->dockVisible());
    EXPECT_EQ(notices.values, QList<bool>{true});
    EXPECT_EQ(notices.notch, QList<bool>{false}); // a suspension does not pause the notch

    // A second notice would break the strict pairing of one true with one false that the list at
    // the end expects.
    controller->setSuspended(true); // unchanged: nothing
    EXPECT_EQ(notices.values, QList<bool>{true});

    // Layouts while suspended move nothing but are remembered.
    frame.translate(30, 0);
    // The shifted frame is stored and used on resuming, which is why the later check compares with
    // the moved frame and not with the one shown before.
    controller->layout(screen, frame, false, false);
    world.clock.advance(1);
    EXPECT_FALSE(panel->isVisible());

    controller->setSuspended(false);
    world.clock.advance(1);
    EXPECT_FALSE(controller->suspended());
    EXPECT_TRUE(shownAtFrame());
    EXPECT_TRUE(controller->windowGate().ready());
    EXPECT_TRUE(store->dockVisible());
    EXPECT_EQ(notices.values, (QList<bool>{true, false}));
}

TEST_F(DockVisibilityControllerTest, ToggleManuallyHidesAndShowsAgain)
{
    auto controller = makeController();
    settle(*controller);

    controller->toggleManually();
    EXPECT_TRUE(controller->manuallyHidden());
    world.clock.advance(1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(store->dockVisible());

    // Neither a layout nor the edge brings it back.
    frame.translate(30, 0);
    controller->layout(screen, frame, false, false);
    // The edge reveals a dock that hid by itself, not one that was hidden by hand; that takes a
    // second toggle.
    movePointer(*controller, edge());
    world.clock.advance(1);
    EXPECT_FALSE(panel->isVisible());

    controller->toggleManually();
    world.clock.advance(1);
    EXPECT_FALSE(controller->manuallyHidden());
    EXPECT_TRUE(shownAtFrame());
    EXPECT_TRUE(store->dockVisible());
}

TEST_F(DockVisibilityControllerTest, AMusicRevealLiftsAManualHideAndHoldsTheDockThreeSeconds)
{
    auto controller = makeController(autoHiding());
    settle(*controller);
    controller->toggleManually();
    world.clock.advance(1);
    ASSERT_FALSE(panel->isVisible());

    // Another store's request is not this dock's.
    auto otherStore = makeStore(true);
    // Music mode is on in the other store, so the request can be refused for no reason but its
    // sender.
    otherStore->setMusicMode(true);
    notifications.post(NotificationName::revealMusic,
                       QVariant::fromValue(static_cast<QObject*>(otherStore.get())));
    EXPECT_TRUE(controller->manuallyHidden());

    // Without music mode the request is ignored.
    notifications.post(NotificationName::revealMusic,
                       QVariant::fromValue(static_cast<QObject*>(store.get())));
    EXPECT_TRUE(controller->manuallyHidden());

    store->setMusicMode(true);
    notifications.post(NotificationName::revealMusic,
                       QVariant::fromValue(static_cast<QObject*>(store.get())));
    // The notice is handled inside post: the manual hide is lifted and the hold begins before the
    // clock moves.
    EXPECT_FALSE(controller->manuallyHidden());
    EXPECT_FALSE(controller->hidden());
    EXPECT_TRUE(controller->holdingMusicHandoff());
    world.clock.advance(2.9);
    EXPECT_FALSE(controller->hidden()); // held although the pointer is far away
    // 3.1 s in all, so the hold of 3 s is over. The hide delay starts when it ends, which puts the
    // hiding at about 3.5 s; the next step reaches 3.55 s.
    world.clock.advance(0.2);
    EXPECT_FALSE(controller->holdingMusicHandoff());
    world.clock.advance(0.45);
    EXPECT_TRUE(controller->hidden());
}

TEST_F(DockVisibilityControllerTest, AConverterRevealOpensTheConverterAfterTheSlide)
{
    auto controller = makeController(autoHiding());
    settle(*controller);
    ASSERT_TRUE(controller->hidden());
    notifications.post(NotificationName::revealConverter,
                       QVariant::fromValue(static_cast<QObject*>(store.get())));
    EXPECT_FALSE(controller->hidden());
    // The dock's slide needs at most 0.22 s here and is over at 0.25 s. The converter opens
    // between 0.25 and 0.27 s, so that it appears over a dock that has come to rest.
    world.clock.advance(0.25);
    EXPECT_FALSE(store->converterOpen());
    world.clock.advance(0.02);
    EXPECT_TRUE(store->converterOpen());
}

TEST_F(DockVisibilityControllerTest, StopEndsEverythingAndLeavesThePanel)
{
    auto controller = makeController(autoHiding());
    settle(*controller);
    movePointer(*controller, edge());
    world.clock.advance(0.2);
    movePointer(*controller, away());
    // Makes sure that a hiding really is waiting; without it the later check that the panel stays
    // visible would prove nothing.
    ASSERT_TRUE(controller->hasPendingWork());
    const int generation = controller->windowGate().generation;
    controller->stop();
    EXPECT_TRUE(controller->isStopped());
    EXPECT_FALSE(controller->windowGate().ready());
    EXPECT_GT(controller->windowGate().generation, generation);
    world.clock.advance(2);
    // Stopping drops the pending hide and does not withdraw the panel, so whoever owns the panel
    // decides what becomes of it.
    EXPECT_TRUE(panel->isVisible()); // the hide-later did not run
    notifications.post(NotificationName::revealConverter,
                       QVariant::fromValue(static_cast<QObject*>(store.get())));
    EXPECT_FALSE(controller->hasPendingWork());
}

TEST_F(DockVisibilityControllerTest, APanelThatIsGoneIsLeftAlone)
{
    auto controller = makeController();
    // The panel is destroyed while the controller still refers to it, and every call after this
    // has to notice that first.
    panel.reset();
    controller->layout(screen, frame, false, false);
    world.clock.advance(1);
    controller->toggleManually();
    controller->setSuspended(true);
    controller->setSuspended(false);
    world.clock.advance(1);
    // The bookkeeping goes on; nothing touches a panel that is gone.
    EXPECT_TRUE(controller->manuallyHidden());
    EXPECT_FALSE(controller->suspended());
    // Resuming reads the window state and opens the gate as usual, with no panel to show.
    EXPECT_TRUE(controller->windowGate().ready());
}

// ---- The edge trigger and the pointer monitor ----

TEST_F(DockVisibilityControllerTest, TheEdgeTriggerFollowsThePointerWithoutAnyWindowAtTheEdge)
{
    MemoryPointerMonitor pointer;
    DockVisibilityEnvironment environment = world.environment(true);
    environment.pointer = &pointer;
    // The controller's own question for the position and the monitor's events draw on the same
    // pointer, so they cannot contradict each other.
    environment.pointerLocation = [&pointer] { return QPointF(pointer.position().value_or(QPoint())); };
    // Placed before the controller starts, so that it does not begin with the pointer at the
    // fallback position, the origin.
    pointer.place(away().toPoint());
    // Counted before the controller exists, so a helper window made by its constructor or by a
    // later call would show up in the comparison.
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    DockVisibilityController controller(*panel, *store, autoHiding(), environment,
                                        [this](QScreen* screen) { rebuilt.append(screen); });
    controller.setSystemDockEnabled(true);
    controller.layout(screen, frame, false, false);
    world.clock.advance(1);
    ASSERT_TRUE(controller.hidden());
    EXPECT_TRUE(controller.edgeTrigger().isEnabled());
    EXPECT_TRUE(controller.pointerMonitor().isRunning());
    // The edge is watched from the pointer's position: no strip window.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    // One strip along the whole width, 4 pixels high: on a 1920 x 1080 screen it is (0, 1076,
    // 1920, 4).
    ASSERT_EQ(controller.edgeTrigger().edgeRects().size(), 1);
    EXPECT_EQ(controller.edgeTrigger().edgeRects().first(),
              QRectF(screenFrame.left(), screenFrame.bottom() - 4, screenFrame.width(), 4));

    pointer.moveTo(edge().toPoint());
    world.clock.advance(0.2);
    EXPECT_FALSE(controller.hidden());
    // A shown dock has nothing to be revealed, so the trigger is off until the dock hides again.
    EXPECT_FALSE(controller.edgeTrigger().isEnabled()); // only while hidden

    pointer.moveTo(away().toPoint());
    world.clock.wall += 0.1;
    world.clock.advance(1);
    EXPECT_TRUE(controller.hidden());
    EXPECT_TRUE(controller.edgeTrigger().isEnabled());

    // Hidden by hand, asleep or suspended: no trigger.
    controller.toggleManually();
    // With the trigger off, touching the edge cannot undo a hide by hand.
    EXPECT_FALSE(controller.edgeTrigger().isEnabled());
    controller.toggleManually();
    world.clock.advance(1);
    controller.setSuspended(true);
    EXPECT_FALSE(controller.edgeTrigger().isEnabled());
    EXPECT_FALSE(controller.pointerMonitor().isRunning());
    controller.stop();
    // The monitor object belongs to the test and outlives the controller's work, so stop has to
    // give back each subscription or the pointer would go on calling a stopped controller.
    EXPECT_EQ(pointer.subscriptionCount(), 0);
}

TEST_F(DockVisibilityControllerTest, LostAccessAndARelaunchedSystemDockEndMissionControl)
{
    const auto postAccess = [this](bool access) {
        PermissionSnapshot snapshot;
        snapshot.accessibility = access;
        // The snapshot travels as the notice's object; the case with a plain string there checks
        // that other types are ignored.
        notifications.post(NotificationName::permissionsChanged, QVariant::fromValue(snapshot));
    };
    const auto launch = [](MemoryWorkspace& workspace, const QString& identifier) {
        // Emits the launch signal directly. Process number, name and path are the same each time,
        // so the identifier alone decides whether it counts as the system Dock.
        emit workspace.didLaunchApplication(
            MemoryWorkspaceApplication::make(4242, QStringLiteral("App"), QStringLiteral("/tmp/app.desktop"), identifier));
    };
    struct Case {
        const char* name;
        // For the repeated loss of access the first notice has to arrive now: sent during Mission
        // Control, it would itself end it. Afterwards the same value carries no change and Mission
        // Control goes on.
        std::function<void(MemoryWorkspace&)> before; // while Mission Control is still closed
        std::function<void(MemoryWorkspace&)> during;
        bool missionControlAfter;
    };
    const std::vector<Case> cases{
        {"access lost", [](auto&) {}, [&](auto&) { postAccess(false); }, false},
        {"access granted", [](auto&) {}, [&](auto&) { postAccess(true); }, true},
        {"the same access again is dropped", [&](auto&) { postAccess(false); }, [&](auto&) { postAccess(false); },
         true},
        {"another notice object is ignored", [](auto&) {},
         [this](auto&) {
             notifications.post(NotificationName::permissionsChanged, QStringLiteral("accessibility"));
         },
         true},
        {"the system Dock relaunches", [](auto&) {},
         [&](auto& workspace) { launch(workspace, SystemDockRecovery::dockDomain); }, false},
        {"another application launches", [](auto&) {},
         [&](auto& workspace) { launch(workspace, QStringLiteral("org.example.Editor")); }, true},
        {"an application without an identifier launches", [](auto&) {},
         [&](auto& workspace) { launch(workspace, QString()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        world.pointer = away();
        MemoryWorkspace workspace;
        DockVisibilityEnvironment environment = world.environment(true);
        environment.workspace = &workspace;
        DockVisibilityController controller(*panel, *store, DockBehaviorPreferences(), environment,
                                            [this](QScreen* screen) { rebuilt.append(screen); });
        settle(controller);
        ASSERT_TRUE(shownAtFrame());
        c.before(workspace);
        // Mission Control is entered after the dock has been shown and the first notice dealt
        // with, so what happens next is due to the case's own event.
        controller.missionChanged(QStringLiteral("AXExposeShowAllWindows"));
        ASSERT_TRUE(controller.missionControl());
        c.during(workspace);
        EXPECT_EQ(controller.missionControl(), c.missionControlAfter);
        // Ample time for the dock to return where Mission Control has ended, and for a mistaken
        // return to show where it has not.
        world.clock.advance(3);
        // Mission Control withdraws the dock; once it is over the dock is back.
        EXPECT_EQ(shownAtFrame(), !c.missionControlAfter);
        controller.stop();
    }
}

TEST_F(DockVisibilityControllerTest, WithoutSystemObservationNoMonitorStarts)
{
    auto controller = makeController(autoHiding(), false);
    // The preference and the dock switch both ask for the edge trigger, so the missing observation
    // is the one thing that keeps it and the monitor off.
    controller->setSystemDockEnabled(true);
    settle(*controller);
    EXPECT_FALSE(controller->pointerMonitor().isRunning());
    EXPECT_FALSE(controller->edgeTrigger().isEnabled());
}

TEST_F(DockVisibilityControllerTest, ThePreferencesAreReadAgainWhenTheDefaultsChange)
{
    DockVisibilityEnvironment environment = world.environment(true);
    environment.defaults = &defaults;
    // The first preferences are read from the same defaults object that the environment watches,
    // so the later differences come from setValue alone.
    DockVisibilityController controller(*panel, *store, DockBehaviorPreferences(defaults), environment,
                                        [this](QScreen* screen) { rebuilt.append(screen); });
    controller.layout(screen, frame, false, false);
    world.clock.advance(1);
    ASSERT_TRUE(shownAtFrame());
    defaults.setValue(DockBehaviorPreferences::autoHideKey, true);
    // No clock step lies between: the preferences are read again inside setValue. The dock itself
    // follows later, after the 0.5 s delay and the slide.
    EXPECT_TRUE(controller.preferences().autoHide);
    world.clock.advance(1);
    EXPECT_TRUE(controller.hidden());
    defaults.setValue(DockBehaviorPreferences::hideDelayKey, 1.5);
    EXPECT_DOUBLE_EQ(controller.preferences().hideDelay, 1.5);
    defaults.setValue(DockBehaviorPreferences::displayPolicyKey, QStringLiteral("primary"));
    // Exactly one entry: the display policy asks for a rebuild on the primary screen, while the
    // changes to auto-hide and the hide delay before it asked for none.
    EXPECT_EQ(rebuilt, QList<QScreen*>{QGuiApplication::primaryScreen()});
    controller.stop();
}

} // namespace
