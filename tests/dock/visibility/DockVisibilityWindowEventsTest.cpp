// The visibility controller with its window-event observers on the
// in-memory backend: the front application's window events re-read the
// window state (and so the overlap), the observers follow the front
// application, sleep, suspension, lost access and stop, and the full-screen
// monitor re-reads on announcements only.

#include "dock/visibility/DockFullscreenMonitor.h"
#include "dock/visibility/DockVisibilityController.h"
#include "dock/visibility/WindowEventObserver.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/PermissionSnapshot.h"
#include "dock/visibility/DockVisibilityScript.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryDesktopState.h"
#include "platform/memory/MemoryWindowEvents.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Process ids and window numbers are arbitrary but distinct; the second application's window is
// written as frontAppWindow + 1 throughout.
constexpr qint64 frontAppPid = 200;
constexpr qint64 otherAppPid = 300;
constexpr qint64 systemDockProcess = 77;
constexpr quint64 frontAppWindow = 9001;

// Builds controllers on a scripted clock and in-memory backends. The environment's closures point
// back into this fixture, so each test keeps its controller in a local variable, which is gone
// before the members below are destroyed.
class DockVisibilityWindowEventsTest : public DockStoreFixture {
public:
    void SetUp() override
    {
        store = makeStore();
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        const QRectF screenFrame(screen->geometry());
        // The dock is 400 x 64 and ends 6 above the screen's bottom edge: on a 1920 x 1080 screen
        // at the origin it starts at (760, 1010) and ends at y = 1074. The centre is rounded so
        // that an odd screen width does not give a fractional left edge.
        frame = QRectF(std::round(screenFrame.center().x()) - 200, screenFrame.bottom() - 70, 400, 64);
        // The pointer rests near the top of the screen, far from the dock, so that hovering plays
        // no part in whether it shows.
        world.pointer = QPointF(screenFrame.center().x(), screenFrame.top() + 50);
        backend = std::make_shared<MemoryWindowEvents>();
        // Each application owns one window from the start; a test that needs another replaces the
        // whole list.
        backend->setWindows(frontAppPid, QList<quint64>{frontAppWindow});
        backend->setWindows(otherAppPid, QList<quint64>{frontAppWindow + 1});
        desktop.open();
        // The same id as the Space that `world` reports by default, so both sources agree on the
        // desktop.
        desktop.setCurrentDesktop(1);
    }

    // The `true` switches on the system event observers. The two process ids are read through the
    // fixture at each call, so a test can change `front` or `systemDock` while the controller
    // lives.
    std::unique_ptr<DockVisibilityController> makeController(DockBehaviorPreferences preferences = {})
    {
        DockVisibilityEnvironment environment = world.environment(true);
        environment.windowEvents = backend;
        environment.desktop = &desktop;
        environment.frontPID = [this] { return front; };
        environment.systemDockPID = [this] { return systemDock; };
        return std::make_unique<DockVisibilityController>(*panel, *store, preferences, environment,
                                                          [](QScreen*) {});
    }

    // Gives the controller its place on the screen and then runs the work that falls due within
    // one scripted second, so that later checks start from a dock at rest.
    void settle(DockVisibilityController& controller)
    {
        controller.layout(screen, frame, false, false);
        world.clock.advance(1);
    }

    // Registration completes asynchronously and not on the scripted clock, so it has to be waited
    // for; advancing `world.clock` would not replace this.
    bool frontObserving(const DockVisibilityController& controller)
    {
        return waitUntil([&] { return controller.windowEvents().observing(); });
    }

    // Compares whole pixels, because widget geometry is integral while `frame` holds doubles.
    bool shownAtFrame() const { return panel->isVisible() && panel->geometry() == frame.toRect(); }

    ScriptedDockWorld world;
    MemoryDesktopState desktop;
    std::shared_ptr<MemoryWindowEvents> backend;
    // Changing this value announces nothing by itself. A test follows it with
    // desktop.setActiveWindow(), which makes the controller look again.
    std::optional<qint64> front = frontAppPid;
    // Empty means that there is no system Dock process. Tests set it before they make the
    // controller.
    std::optional<qint64> systemDock;
    std::unique_ptr<DockStore> store;
    std::unique_ptr<QWidget> panel;
    QScreen* screen = nullptr;
    QRectF frame;
};

TEST_F(DockVisibilityWindowEventsTest, MovingTheFrontWindowOverTheDockHidesItAndAwayBringsItBack)
{
    DockBehaviorPreferences preferences;
    // Without this preference an overlap would be no reason to hide, and the test depends on
    // exactly that link.
    preferences.hideWhenOverlapped = true;
    auto controller = makeController(preferences);
    ASSERT_TRUE(frontObserving(*controller));
    settle(*controller);
    ASSERT_TRUE(shownAtFrame());

    // The window moves over the dock: nothing is polled, the move itself
    // brings the new state in.
    world.overlap = true;
    // The overlap is already true in the world, but it reaches the controller through a read, and
    // time passing must not cause one.
    world.clock.advance(5);
    ASSERT_TRUE(shownAtFrame()); // nothing announced yet, nothing read
    // fire() returns how many observers the event reached. One proves that the front window is
    // registered, and registered once.
    ASSERT_EQ(backend->fire(frontAppPid, WindowEventKind::windowMoved, frontAppWindow), 1);
    // The event only schedules the read, so the clock must move before the result shows.
    world.clock.advance(1);
    EXPECT_TRUE(controller->overlap());
    EXPECT_TRUE(controller->hidden());

    // Resized away from it: back.
    world.overlap = false;
    // Three seconds separate the resize from the move, so the two are not taken as one burst.
    world.clock.advance(3);
    ASSERT_EQ(backend->fire(frontAppPid, WindowEventKind::windowResized, frontAppWindow), 1);
    world.clock.advance(1);
    EXPECT_FALSE(controller->overlap());
    EXPECT_FALSE(controller->hidden());
    EXPECT_TRUE(shownAtFrame());
    controller->stop();
}

TEST_F(DockVisibilityWindowEventsTest, AWindowEventsBurstIsReadAgainAfterItsLastEvent)
{
    DockBehaviorPreferences preferences;
    preferences.hideWhenOverlapped = true;
    auto controller = makeController(preferences);
    ASSERT_TRUE(frontObserving(*controller));
    settle(*controller);
    // Taken after settling, so the reads made while the controller started up do not count against
    // the limit below.
    const int before = world.reads;
    // A drag: a move every 20 ms for half a second, ending over the dock.
    for (int i = 0; i < 25; ++i) {
        world.overlap = i == 24;
        backend->fire(frontAppPid, WindowEventKind::windowMoved, frontAppWindow);
        world.clock.advance(0.02);
    }
    // Only the last of the 25 moves has the overlap, so a controller that read on the first event
    // and dropped the rest would still hold false here. The wait leaves room for the trailing
    // read.
    world.clock.advance(3);
    EXPECT_TRUE(controller->overlap());
    EXPECT_TRUE(controller->hidden());
    // Debounced and throttled: a handful of reads, not one per event.
    EXPECT_LE(world.reads - before, 4);
    controller->stop();
}

TEST_F(DockVisibilityWindowEventsTest, TheObserversFollowTheFrontApplicationAndTheSystemDock)
{
    // No system Dock process (as on X11): its observer stays idle.
    {
        // This controller lives in its own block so that it is stopped and destroyed before the
        // next one is made; otherwise the counts returned by fire() below would include its
        // observers.
        auto controller = makeController();
        ASSERT_TRUE(frontObserving(*controller));
        EXPECT_EQ(controller->windowEvents().pid(), std::optional<qint64>(frontAppPid));
        EXPECT_EQ(controller->missionEvents().pid(), std::nullopt);
        EXPECT_FALSE(controller->missionEvents().registering());
        controller->stop();
    }
    // Set before the controller is made, so that its second observer has a process to register
    // with from the start.
    systemDock = systemDockProcess;
    auto controller = makeController();
    ASSERT_TRUE(frontObserving(*controller));
    ASSERT_TRUE(waitUntil([&] { return controller->missionEvents().observing(); }));
    EXPECT_EQ(controller->missionEvents().pid(), std::optional<qint64>(systemDockProcess));
    settle(*controller);

    // An overview event of the system Dock opens Mission Control.
    ASSERT_EQ(backend->fire(systemDockProcess, WindowEventKind::exposeShowAllWindows), 1);
    // Checked without advancing the clock: opening takes effect within the event itself. The exit
    // below is checked after three scripted seconds.
    EXPECT_TRUE(controller->missionControl());
    backend->fire(systemDockProcess, WindowEventKind::exposeExit);
    world.clock.advance(3);
    EXPECT_FALSE(controller->missionControl());

    // Another application comes to the front.
    front = otherAppPid;
    // The announcement makes the controller ask for the front process again. The observer's pid
    // changes within this call, while its registration still has to be waited for.
    desktop.setActiveWindow(DesktopWindow{5, otherAppPid, QRect(0, 0, 100, 100), false, false, 1u});
    EXPECT_EQ(controller->windowEvents().pid(), std::optional<qint64>(otherAppPid));
    ASSERT_TRUE(frontObserving(*controller));
    // Zero receivers shows that the old registration was removed and not merely joined by a new
    // one.
    EXPECT_EQ(backend->fire(frontAppPid, WindowEventKind::windowMoved, frontAppWindow), 0);
    EXPECT_EQ(backend->fire(otherAppPid, WindowEventKind::windowMoved, frontAppWindow + 1), 1);

    // A new window of the front application: registered again, with it.
    const int created = backend->createdCount();
    backend->setWindows(otherAppPid, QList<quint64>{frontAppWindow + 1, frontAppWindow + 2});
    backend->fire(otherAppPid, WindowEventKind::windowCreated);
    // Registering again is scheduled work, so a little scripted time must pass before waiting for
    // the new observer.
    world.clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return backend->createdCount() == created + 1; }));
    ASSERT_TRUE(frontObserving(*controller));
    // The event is for the added window, so it arrives only if the new registration picked up the
    // changed list.
    EXPECT_EQ(backend->fire(otherAppPid, WindowEventKind::windowMoved, frontAppWindow + 2), 1);

    // No front application: the front observer stops.
    front.reset();
    // As with a change of application, it is the announcement that makes the controller notice the
    // empty front process.
    desktop.setActiveWindow(std::nullopt);
    EXPECT_EQ(controller->windowEvents().pid(), std::nullopt);
    EXPECT_FALSE(controller->windowEvents().observing());
    controller->stop();
}

TEST_F(DockVisibilityWindowEventsTest, SleepSuspensionLostAccessAndStopTakeTheObserversDown)
{
    // Posts a permission change the way the application announces it, with the snapshot as the
    // notification's object.
    const auto postAccess = [this](bool access) {
        PermissionSnapshot snapshot;
        snapshot.accessibility = access;
        notifications.post(NotificationName::permissionsChanged, QVariant::fromValue(snapshot));
    };
    // The three flags describe the state right after `enter`. "Watched" means that the observer
    // has a process id, which is already so while its registration is still under way.
    struct Case {
        const char* name;
        std::function<void(DockVisibilityController&)> enter;
        bool frontWatchedDuring;
        bool missionWatchedDuring;
        bool monitorDuring;
        std::function<void(DockVisibilityController&)> leave; // none: stays down
    };
    // Sleep and stop take everything down, while suspension spares the system Dock observer. Lost
    // access expects true throughout because both observers are restarted within the same
    // notification.
    const std::vector<Case> cases{
        {"sleep", [](auto& c) { c.willSleep(); }, false, false, false, [](auto& c) { c.didWake(); }},
        {"suspension keeps the system Dock observer", [](auto& c) { c.setSuspended(true); }, false, true, false,
         [](auto& c) { c.setSuspended(false); }},
        // Lost access stops both and tries again at once.
        {"access lost", [&](auto&) { postAccess(false); }, true, true, true, nullptr},
        {"stop", [](auto& c) { c.stop(); }, false, false, false, nullptr},
    };
    systemDock = systemDockProcess;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lost-access case ends with access posted as false, so every case first announces it
        // as granted again.
        postAccess(true);
        auto controller = makeController();
        ASSERT_TRUE(frontObserving(*controller));
        ASSERT_TRUE(waitUntil([&] { return controller->missionEvents().observing(); }));
        settle(*controller);
        ASSERT_TRUE(controller->fullscreenMonitor().running());
        // Counted once both observers are registered, so an increase of two below means one new
        // registration for each.
        const int created = backend->createdCount();

        c.enter(*controller);
        EXPECT_EQ(controller->windowEvents().pid().has_value(), c.frontWatchedDuring);
        EXPECT_EQ(controller->missionEvents().pid().has_value(), c.missionWatchedDuring);
        EXPECT_EQ(controller->fullscreenMonitor().running(), c.monitorDuring);
        // Skipped for lost access, where a new registration may already be in place and the count
        // is not settled.
        if (!c.frontWatchedDuring) {
            EXPECT_EQ(backend->fire(frontAppPid, WindowEventKind::windowMoved, frontAppWindow), 0);
        }
        // Of the four cases only lost access sets both flags; suspension leaves the front observer
        // down.
        if (c.frontWatchedDuring && c.missionWatchedDuring) {
            // Registered anew.
            ASSERT_TRUE(waitUntil([&] { return backend->createdCount() == created + 2; }));
        }

        // Both process ids must be back as soon as `leave` returns. The single receiver at the end
        // shows that coming back did not register the front window twice.
        if (c.leave) {
            c.leave(*controller);
            EXPECT_EQ(controller->windowEvents().pid(), std::optional<qint64>(frontAppPid));
            EXPECT_EQ(controller->missionEvents().pid(), std::optional<qint64>(systemDockProcess));
            ASSERT_TRUE(frontObserving(*controller));
            EXPECT_TRUE(controller->fullscreenMonitor().running());
            EXPECT_EQ(backend->fire(frontAppPid, WindowEventKind::windowMoved, frontAppWindow), 1);
        }
        // In the "stop" case this is the second call in a row, so stopping must tolerate being
        // repeated. Afterwards no case may leave an observer installed in the backend.
        controller->stop();
        EXPECT_EQ(backend->installedCount(), 0);
    }
}

TEST_F(DockVisibilityWindowEventsTest, TheMonitorsWindowIntervalFollowsFullScreenAndTheObserver)
{
    struct Case {
        const char* name;
        bool trusted;
        bool fullscreen;
        double expectedInterval;
    };
    // With events arriving the monitor can wait 2 s, and without them it falls back to 0.75 s.
    // Full screen takes precedence over both: its row is trusted too, yet expects 0.4 s.
    const std::vector<Case> cases{
        {"window events arrive", true, false, 2},
        {"no window events", false, false, 0.75},
        {"full screen in front", true, true, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trust must be set before the controller is made, because registration starts with it.
        backend->setTrusted(c.trusted);
        world.space = DesktopSpace{1, c.fullscreen};
        auto controller = makeController();
        // Before the registration comes back the observer is not observing.
        EXPECT_DOUBLE_EQ(controller->fullscreenMonitor().windowInterval(), 0.75);
        // Waits for the registration to end rather than to succeed, since the untrusted row is not
        // expected to observe.
        ASSERT_TRUE(waitUntil([&] { return !controller->windowEvents().registering(); }));
        // The full-screen state comes from a window-state read, so the interval is checked only
        // after the controller has settled.
        settle(*controller);
        EXPECT_EQ(controller->fullscreen(), c.fullscreen);
        EXPECT_DOUBLE_EQ(controller->fullscreenMonitor().windowInterval(), c.expectedInterval);
        controller->stop();
    }
}

TEST_F(DockVisibilityWindowEventsTest, NothingIsScheduledWhileNothingHappens)
{
    DockBehaviorPreferences preferences;
    preferences.hideWhenOverlapped = true;
    preferences.hideFullscreen = true;
    auto controller = makeController(preferences);
    ASSERT_TRUE(frontObserving(*controller));
    settle(*controller);
    // Ten more seconds let delayed follow-up work from the start run out before the baseline is
    // taken.
    world.clock.advance(10);
    const int reads = world.reads;
    EXPECT_EQ(world.clock.scheduled(), 0u);
    // An empty schedule already means that the clock has nothing to run; the minute adds that no
    // read is made in that time either.
    world.clock.advance(60);
    EXPECT_EQ(world.reads, reads);

    // A desktop announcement is re-read, and leaves nothing behind either.
    desktop.setActiveWindow(DesktopWindow{5, frontAppPid, QRect(0, 0, 100, 100), false, false, 1u});
    world.clock.advance(10);
    EXPECT_GT(world.reads, reads);
    // Checks that reacting to an announcement does not start a repeating timer: ten seconds later
    // the schedule is empty again.
    EXPECT_EQ(world.clock.scheduled(), 0u);
    controller->stop();
}

} // namespace
