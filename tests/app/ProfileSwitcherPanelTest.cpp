/*
 * Puts a profile switcher window above a real dock panel and checks which of three stages (tucked,
 * peek, expanded) it takes, with readers for pointer, clock, dock visibility and full-screen state
 * injected by the fixture. A test sets the fixture's pointer and clock and asks for an evaluation,
 * or moves the pointer through the in-memory monitor, then looks at the stage, the window and the
 * pending timers. Grace periods are judged by the fake clock while the timers that trigger
 * evaluations run in real time, so a test first sets the clock and then spins the event loop. The
 * switcher refers to the dock, the store and the fixture's fields, so it has to be destroyed
 * before them.
 */
#include "dock/model/ProfileTestSupport.h"

#include "app/FloatingDockPanel.h"
#include "widgets/OverlayPrivacyController.h"
#include "dock/view/ProfileSwitcherPanel.h"
#include "dock/view/ProfileSwitcherView.h"
#include "platform/AppNotifications.h"
#include "platform/Spaces.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryDesktopState.h"
#include "platform/memory/MemoryDockWindowRole.h"
#include "platform/memory/MemoryPointerMonitor.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;
using Stage = ProfileSwitcherStage;

namespace {

// The dock spans x 0...800 with its top edge at y 500, so the switcher's
// frame is (286, 469, 228, 30).
const QRect dockFrame(0, 500, 800, 64);
// Centred on the dock and ending 1 pt above its top edge: x is 400 - 228 / 2 = 286 and y is 500 -
// 1 - 30 = 469. Tests that move or resize the dock expect frames worked out the same way.
const QRect switcherFrame(286, 469, 228, 30);
const QPointF overDock(400, 530);
const QPointF overSwitcher(400, 480);
const QPointF nearby(400, 455); // within 24 pt above the switcher, more than 4 pt
const QPointF far(400, 100);

// An answer in which nothing stands in the way of the switcher. The fixture keeps a copy in
// `visibility`, and a test spoils one field of it to see that this field alone hides the switcher.
ProfileSwitcherParentVisibility visibleDock()
{
    ProfileSwitcherParentVisibility visibility;
    visibility.ordered = true;
    visibility.activeSpace = true;
    visibility.contentVisible = true;
    visibility.alpha = 1;
    visibility.contentFrame = QRectF(dockFrame);
    visibility.screenFrames = {QRectF(0, 0, 800, 600)};
    return visibility;
}

// Passes the map on as it is, so tests can also send notices whose flag is absent or of the wrong
// type. Posting takes effect before it returns: callers check the stage on the very next line.
void postSuspension(AppNotifications& notifications, const QVariantMap& userInfo)
{
    notifications.post(NotificationName::compositorSuspensionChanged, {}, userInfo);
}

// Holds the world the switcher looks at. The injected readers look up `visibility`, `fullscreen`,
// `pointer` and `now` at the time of the call, so assigning a field changes nothing until the next
// evaluation.
class ProfileSwitcherPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = &harness.make();
        dock = std::make_unique<FloatingDockPanel>(privacy, handoff, role);
        dock->configure();
        dock->setGeometry(dockFrame);
        // Owned by the dock through the Qt parent, hence the plain pointer. It fills the dock,
        // which makes the content's frame on screen equal to `dockFrame`.
        content = new QWidget(dock.get());
        content->setGeometry(dock->rect());
        dock->orderFrontRegardless();
        switcher = makeSwitcher();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The switcher goes first because it was built on a reference to the dock. Doing it here
        // also means the readers' fields still exist: those declared after `switcher` would
        // otherwise be destroyed before it.
        switcher.reset();
        dock.reset();
    }

    // `pointerFromMonitor`: the switcher reads the pointer where the monitor
    // says it is, as in the running program, instead of from `pointer`.
    std::unique_ptr<ProfileSwitcherPanel> makeSwitcher(bool pointerFromMonitor = false)
    {
        // Left empty for the monitor case: an empty reader makes the switcher ask the monitor.
        // `pointer`, and with it the position given to `at`, then has no effect.
        ProfileSwitcherPanel::PointerReader reader;
        if (!pointerFromMonitor)
            reader = [this] { return pointer; };
        return std::make_unique<ProfileSwitcherPanel>(
            *dock, *store, nullptr, nullptr, monitor, privacy, nullptr, nullptr,
            [this](QWidget&) { return visibility; },
            [this](QWidget&) {
                // Counted so that a test can tell a cached answer from a fresh read.
                ++fullscreenReads;
                return fullscreen;
            },
            reader, [this] { return now; });
    }

    // A switcher that reads the pointer from the monitor, in place of the
    // fixture's.
    void followMonitor()
    {
        // Tests that use this start their own times at 1 or later, so the clock has to begin below
        // that; at the fixture's 100 their moves would lie in the past of the first evaluation.
        now = 0; // the first evaluation, forced, comes at the start of the clock
        // Destroyed as a step of its own, because the assignment below builds the new switcher
        // before it lets go of the old one, and both would then exist at once.
        switcher.reset();
        switcher = makeSwitcher(true);
        QCoreApplication::processEvents();
    }

    // The controller's timers that are running now.
    QStringList runningTimers() const
    {
        // The intervals are collected rather than a count so that a failing check can print which
        // timers were still active.
        QStringList running;
        for (const QTimer* timer : switcher->findChildren<QTimer*>()) {
            if (timer->isActive())
                running.append(QString::number(timer->interval()));
        }
        return running;
    }

    // Moves pointer and clock, evaluates once and gives the resulting stage. Forced by default, so
    // a test may pick times freely; with `force` false the evaluation may be dropped by the
    // throttle and the stage returned is the earlier one.
    Stage at(const QPointF& where, double time, bool force = true)
    {
        pointer = where;
        now = time;
        switcher->pointerMoved(force);
        return switcher->stage();
    }

    QWidget& panel() const { return *switcher->panel(); }

    // The order of these fields matters: the store, the privacy controller and the monitor are
    // declared before the dock and the switcher that were given references to them, so they are
    // destroyed later.
    StoreHarness harness;
    DockStore* store = nullptr;
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    PermissionSettingsHandoff handoff;
    MemoryDockWindowRole role;
    MemoryPointerMonitor monitor;
    std::unique_ptr<FloatingDockPanel> dock;
    QWidget* content = nullptr;
    std::unique_ptr<ProfileSwitcherPanel> switcher;
    ProfileSwitcherParentVisibility visibility = visibleDock();
    bool fullscreen = false;
    int fullscreenReads = 0;
    QPointF pointer = far;
    double now = 100;
};

} // namespace

TEST_F(ProfileSwitcherPanelTest, SetUpMakesAQuietClickThroughWindow)
{
    EXPECT_EQ(panel().objectName(), QStringLiteral("PierLane.profileSwitcher"));
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel().testAttribute(Qt::WA_TranslucentBackground));
    // Registration with the privacy controller happens at creation, before the window has ever
    // been shown.
    EXPECT_TRUE(privacy.isRegistered(&panel()));
    EXPECT_EQ(switcher->view()->parentWidget(), &panel());
    EXPECT_EQ(switcher->stage(), Stage::tucked);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(switcher->ignoresMouseEvents());
    EXPECT_TRUE(panel().testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ProfileSwitcherPanelTest, PointerPositionDecidesTheStage)
{
    struct Step {
        const char* name;
        QPointF pointer;
        double now;
        Stage stage;
        bool visible;
    };
    // The grace runs from the first evaluation that finds the pointer outside. That is the one at
    // 4.5, so the switcher stays expanded until 4.5 + 0.8 = 5.3, and the last step lands exactly
    // on that end, where the grace already counts as over.
    const std::vector<Step> steps{
        {"far", far, 1, Stage::tucked, false},
        {"near", nearby, 2, Stage::peek, true},
        {"over the dock", overDock, 3, Stage::expanded, true},
        {"over the switcher", overSwitcher, 4, Stage::expanded, true},
        {"near, in the grace period", nearby, 4.5, Stage::expanded, true},
        {"near after the grace", nearby, 5.3, Stage::peek, true},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(at(step.pointer, step.now), step.stage) << step.name;
        EXPECT_EQ(panel().isVisible(), step.visible) << step.name;
        // Click-through is kept in three places that must agree: the controller's own state, the
        // widget attribute and the flag of the native window. If one lagged behind, an expanded
        // switcher could miss clicks or a peeking one could swallow those meant for what lies
        // below.
        EXPECT_EQ(switcher->ignoresMouseEvents(), step.stage != Stage::expanded) << step.name;
        EXPECT_EQ(panel().testAttribute(Qt::WA_TransparentForMouseEvents), step.stage != Stage::expanded) << step.name;
        // Checked for shown stages only, since a widget that has never been shown need not have a
        // native window yet, as in the first step.
        if (step.visible) {
            ASSERT_NE(panel().windowHandle(), nullptr);
            // Clicks pass through the native window unless expanded.
            EXPECT_EQ(panel().windowHandle()->flags().testFlag(Qt::WindowTransparentForInput),
                      step.stage != Stage::expanded)
                << step.name;
            EXPECT_EQ(panel().geometry(), switcherFrame) << step.name;
            // While shown, the window is attached to the dock; the grace timer test sees the link
            // gone once the window has left.
            EXPECT_EQ(OverlayPrivacyController::parentWindow(&panel()), dock.get()) << step.name;
        }
    }
}

TEST_F(ProfileSwitcherPanelTest, FollowsThePointerTheMonitorAnnounces)
{
    // From here the pointer is moved through `monitor`; the helper `at` would not be seen.
    followMonitor();
    ASSERT_TRUE(monitor.isSubscribed(switcher.get()));
    EXPECT_FALSE(switcher->pollsPointer());
    struct Step {
        const char* name;
        QPointF pointer;
        double now;
        Stage stage;
    };
    // The grace begun at 2.5 ends at 3.3, so by 4 the pointer near the switcher gives a peek.
    // Events are not processed between the steps, so each stage comes from the announcement alone.
    const std::vector<Step> steps{
        {"far", far, 1, Stage::tucked},
        {"over the dock", overDock, 2, Stage::expanded},
        {"left, in the grace period", far, 2.5, Stage::expanded},
        {"near after the grace", nearby, 4, Stage::peek},
        {"over the switcher", overSwitcher, 5, Stage::expanded},
    };
    for (const Step& step : steps) {
        now = step.now;
        monitor.moveTo(step.pointer.toPoint());
        EXPECT_EQ(switcher->stage(), step.stage) << step.name;
    }
    EXPECT_TRUE(panel().isVisible());
    // The pointer is followed without grabbing the mouse, which would take input away from other
    // windows.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Nothing polls: a pointer that moved unannounced is not seen until the
    // next announcement.
    now = 10;
    // `place` changes the position without telling subscribers, whereas `moveTo` also announces
    // it.
    monitor.place(far.toPoint());
    QCoreApplication::processEvents();
    EXPECT_EQ(switcher->stage(), Stage::expanded);
    EXPECT_FALSE(switcher->pollsPointer());
    monitor.moveTo(far.toPoint());
    EXPECT_EQ(switcher->stage(), Stage::expanded); // the grace starts
    // One second after the grace began at 10, thus past its end at 10.8. A second announcement
    // from the same spot is enough to have the stage judged again.
    now = 11;
    monitor.moveTo(far.toPoint());
    EXPECT_EQ(switcher->stage(), Stage::tucked);
}

TEST_F(ProfileSwitcherPanelTest, FollowsThePointerOnlyWhileTheDockIsShown)
{
    followMonitor();
    ASSERT_TRUE(monitor.isSubscribed(switcher.get()));
    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // From the second case on, the switcher is still expanded from the end of the previous round,
    // so hiding is also tried from the expanded stage.
    const std::vector<Case> cases{
        {"dock not visible", [&] { store->setDockVisible(false); }, [&] { store->setDockVisible(true); }},
        {"dock panel ordered out",
         [&] {
             // Set before the dock is ordered out, because the switcher believes the injected
             // answer and not the panel; an evaluation set off by the ordering must already find
             // the new value.
             visibility.ordered = false;
             dock->orderOut();
         },
         [&] {
             visibility.ordered = true;
             dock->orderFrontRegardless();
         }},
        {"presentation mode", [&] { privacy.setPresentationMode(true); },
         [&] { privacy.setPresentationMode(false); }},
    };
    double time = 10;
    for (const Case& c : cases) {
        c.apply();
        QCoreApplication::processEvents();
        EXPECT_FALSE(switcher->followsPointer()) << c.name;
        EXPECT_FALSE(monitor.isWatching()) << c.name;
        // Motion is neither announced nor read.
        const int checks = switcher->pointerChecks();
        // A full second on, far beyond the throttle interval, so an unchanged count of checks
        // cannot be put down to throttling.
        now = time += 1;
        monitor.moveTo(overDock.toPoint());
        EXPECT_EQ(switcher->pointerChecks(), checks) << c.name;
        EXPECT_EQ(switcher->stage(), Stage::tucked) << c.name;
        EXPECT_TRUE(runningTimers().isEmpty()) << c.name << ": " << runningTimers().join(u' ').toStdString();

        // Moved away silently before the dock comes back. Left over the dock, the pointer would
        // expand the switcher as soon as following resumes, and the tucked check below would fail.
        monitor.place(far.toPoint());
        c.undo();
        QCoreApplication::processEvents();
        EXPECT_TRUE(monitor.isSubscribed(switcher.get())) << c.name;
        EXPECT_EQ(switcher->stage(), Stage::tucked) << c.name;
        now = time += 1;
        monitor.moveTo(overDock.toPoint());
        EXPECT_EQ(switcher->stage(), Stage::expanded) << c.name;
    }
}

TEST_F(ProfileSwitcherPanelTest, NoTimerRunsWhileTuckedOrClosed)
{
    followMonitor();
    // Without this, a switcher that had no timers to find would pass the checks for an empty list
    // below.
    ASSERT_FALSE(switcher->findChildren<QTimer*>().isEmpty());
    now = 1;
    monitor.moveTo(nearby.toPoint());
    ASSERT_EQ(switcher->stage(), Stage::peek);
    now = 2;
    // Leaving from peek tucks at once; the grace applies to leaving the expanded stage.
    monitor.moveTo(far.toPoint());
    ASSERT_EQ(switcher->stage(), Stage::tucked);
    // The tuck motion plays, then the window goes and nothing is left running.
    EXPECT_FALSE(runningTimers().isEmpty());
    // The window outlasts the stage by the length of the motion, so its hiding has to be waited
    // for in real time.
    ASSERT_TRUE(waitUntil([&] { return !panel().isVisible(); }));
    EXPECT_TRUE(runningTimers().isEmpty()) << runningTimers().join(u' ').toStdString();
    EXPECT_TRUE(monitor.isSubscribed(switcher.get()));

    // Closed while expanded with a grace pending: everything stops.
    now = 3;
    monitor.moveTo(overDock.toPoint());
    // The grace started here would last until 4.0, so its timer is still active when the switcher
    // is closed.
    now = 3.2;
    monitor.moveTo(far.toPoint());
    ASSERT_TRUE(switcher->lingerPending());
    switcher->close();
    EXPECT_TRUE(runningTimers().isEmpty()) << runningTimers().join(u' ').toStdString();
    EXPECT_FALSE(switcher->followsPointer());
    // The subscription itself must be gone, not just idle, as a closed switcher never follows the
    // pointer again.
    EXPECT_EQ(monitor.subscriptionCount(), 0);
    EXPECT_FALSE(monitor.isWatching());
}

TEST_F(ProfileSwitcherPanelTest, PollsThePointerOnlyWhenTheMonitorCannotFollowIt)
{
    // Has to come before the switcher is built, which is when it tries to subscribe and learns
    // that the monitor cannot serve it.
    monitor.setAvailable(false);
    followMonitor();
    EXPECT_FALSE(monitor.isWatching());
    EXPECT_TRUE(switcher->pollsPointer());
    EXPECT_TRUE(switcher->followsPointer());
    now = 1;
    monitor.place(far.toPoint());
    switcher->refresh();
    ASSERT_EQ(switcher->stage(), Stage::tucked);
    // No announcement: the poll finds the moved pointer.
    monitor.place(overDock.toPoint());
    now = 2;
    // The poll runs on a real timer, so the event loop is spun until it has fired and found the
    // pointer over the dock.
    ASSERT_TRUE(waitUntil([&] { return switcher->stage() == Stage::expanded; }));

    store->setDockVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(switcher->pollsPointer());
    EXPECT_FALSE(switcher->followsPointer());

    // Once refused, the monitor is not asked at every evaluation again.
    const int starts = monitor.starts();
    monitor.setAvailable(true);
    store->setDockVisible(true);
    QCoreApplication::processEvents();
    switcher->refresh();
    EXPECT_TRUE(switcher->pollsPointer());
    EXPECT_FALSE(monitor.isWatching());
    EXPECT_EQ(monitor.starts(), starts);
}

TEST_F(ProfileSwitcherPanelTest, GraceTimerReevaluatesWithoutAPointerEvent)
{
    // Evaluations at 1 and 2 leave the pointer outside since 2, so the grace ends at 2 + 0.8 =
    // 2.8. The comparison allows 1e-9 because such sums are not exact in binary floating point.
    at(overDock, 1);
    EXPECT_EQ(at(nearby, 2), Stage::expanded);
    EXPECT_TRUE(switcher->lingerPending());
    ASSERT_TRUE(switcher->scheduledDeadline().has_value());
    EXPECT_NEAR(*switcher->scheduledDeadline(), 2.8, 1e-9);

    // Coming back within the grace cancels the pending re-evaluation.
    EXPECT_EQ(at(overDock, 2.5), Stage::expanded);
    EXPECT_FALSE(switcher->lingerPending());
    EXPECT_FALSE(switcher->scheduledDeadline().has_value());

    // The earlier grace was cancelled, so a new one is counted in full from 3, not from the first
    // departure at 2.
    EXPECT_EQ(at(far, 3), Stage::expanded);
    EXPECT_NEAR(*switcher->scheduledDeadline(), 3.8, 1e-9);
    now = 5; // the grace is over; no further pointer event comes
    ASSERT_TRUE(waitUntil([&] { return switcher->stage() == Stage::tucked; }));
    // The stage changes before the window goes: it stays for the tuck motion, and its link to the
    // dock is cut by the time it is hidden.
    EXPECT_TRUE(switcher->tuckPending());
    ASSERT_TRUE(waitUntil([&] { return !panel().isVisible(); }));
    EXPECT_EQ(OverlayPrivacyController::parentWindow(&panel()), nullptr);
}

TEST_F(ProfileSwitcherPanelTest, GraceTimerThatComesEarlyWaitsForTheRest)
{
    at(overDock, 1);
    EXPECT_EQ(at(far, 2), Stage::expanded);
    ASSERT_TRUE(switcher->scheduledDeadline().has_value());
    EXPECT_NEAR(*switcher->scheduledDeadline(), 2.8, 1e-9);

    // The timer may come while the clock still reads a moment before the
    // end of the grace: the switcher stays expanded and waits for the rest.
    now = 2.79;
    const int checks = switcher->pointerChecks();
    // A higher count of checks proves that the timer did fire; looking at the stage alone could
    // pass before anything had happened.
    ASSERT_TRUE(waitUntil([&] { return switcher->pointerChecks() > checks; }));
    EXPECT_EQ(switcher->stage(), Stage::expanded);
    EXPECT_TRUE(switcher->lingerPending());

    // No pointer event follows; the end of the grace alone tucks it.
    now = 2.81;
    ASSERT_TRUE(waitUntil([&] { return switcher->stage() == Stage::tucked; }));
    ASSERT_TRUE(waitUntil([&] { return !panel().isVisible(); }));
    EXPECT_FALSE(switcher->lingerPending());
}

TEST_F(ProfileSwitcherPanelTest, AFarPointerTucksItOnceAMenuOrThePopoverIsGone)
{
    QMenu kept;
    kept.addAction(QStringLiteral("Item"));
    // Becomes null when the menu is deleted, so the pointer never dangles after that case.
    QPointer<QMenu> deleted;
    QWidget popover(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popover.resize(120, 80);
    const QUuid popoverHold = QUuid::createUuid();
    const auto openMenu = [](QMenu& menu) {
        menu.popup(QPoint(10, 10));
        ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    };
    // The three ways in which something that held the switcher expanded can end: a menu hides, a
    // menu is destroyed without the test hiding it first, or a hold in the store is released.
    const std::vector<Case> cases{
        {"a menu that is hidden", [&] { openMenu(kept); }, [&] { kept.hide(); }},
        {"a menu deleted while open",
         [&] {
             deleted = new QMenu;
             deleted->addAction(QStringLiteral("Item"));
             openMenu(*deleted);
         },
         [&] { delete deleted.data(); }},
        // The profiles popover: a popup window of its own, holding the dock
        // revealed while it is open.
        {"the popover closed",
         [&] {
             // This is what counts for the switcher; the test takes and releases the hold itself,
             // in place of the view that would own the popover.
             store->holdInteraction(popoverHold, true);
             popover.move(600, 300);
             popover.show();
         },
         [&] {
             popover.close();
             store->holdInteraction(popoverHold, false);
         }},
    };
    double time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts tucked with the window gone. In the first round this is at 11, the menu expands
        // the switcher at 12 although the pointer is far, and after closing the deadline is 12.8.
        ASSERT_EQ(at(far, time += 1), Stage::tucked);
        ASSERT_TRUE(waitUntil([&] { return !panel().isVisible(); }));
        c.open();
        QCoreApplication::processEvents();
        EXPECT_EQ(at(far, time += 1), Stage::expanded);

        // Closed while the pointer rests far away: no pointer event comes,
        // yet the grace starts, and after its 0.8 s the switcher tucks.
        c.close();
        // The clock is not moved between closing and this call, so the grace starts at `time`
        // itself and the deadline below can be given exactly.
        QCoreApplication::processEvents();
        EXPECT_EQ(switcher->menuDepth(), 0);
        EXPECT_FALSE(store->hasDockInteraction());
        EXPECT_EQ(switcher->stage(), Stage::expanded);
        ASSERT_TRUE(switcher->scheduledDeadline().has_value());
        EXPECT_NEAR(*switcher->scheduledDeadline(), time + 0.8, 1e-9);
        now = time + 0.81;
        EXPECT_TRUE(waitUntil([&] { return switcher->stage() == Stage::tucked; }));
        EXPECT_TRUE(waitUntil([&] { return !panel().isVisible(); }));

        // And a far pointer moving later keeps it tucked.
        EXPECT_EQ(at(far, time += 2, false), Stage::tucked);
    }
}

TEST_F(ProfileSwitcherPanelTest, TuckedWindowLeavesLaterUnlessTheSwitcherReturns)
{
    EXPECT_EQ(at(nearby, 1), Stage::peek);
    EXPECT_EQ(at(far, 2), Stage::tucked);
    // Kept on screen for the tuck motion.
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(switcher->tuckPending());
    // Coming back during the tuck motion must cancel the pending removal, otherwise the window
    // would disappear while the stage says peek.
    EXPECT_EQ(at(nearby, 2.1), Stage::peek);
    EXPECT_FALSE(switcher->tuckPending());
    EXPECT_TRUE(panel().isVisible());

    EXPECT_EQ(at(far, 3), Stage::tucked);
    ASSERT_TRUE(waitUntil([&] { return !panel().isVisible(); }));
    EXPECT_FALSE(switcher->tuckPending());
    EXPECT_EQ(switcher->stage(), Stage::tucked);
}

TEST_F(ProfileSwitcherPanelTest, UnforcedEvaluationsAreThrottled)
{
    at(far, 1);
    const int base = switcher->pointerChecks();
    // 10 ms later: dropped, even though the pointer is over the dock now.
    EXPECT_EQ(at(overDock, 1.01, false), Stage::tucked);
    // Dropped requests are not counted, so the counter gives evaluations that really read the
    // pointer.
    EXPECT_EQ(switcher->pointerChecks(), base);
    // A forced request in between is never throttled.
    EXPECT_EQ(at(overDock, 1.02, true), Stage::expanded);
    EXPECT_EQ(switcher->pointerChecks(), base + 1);
    at(overDock, 1.03, false);
    EXPECT_EQ(switcher->pointerChecks(), base + 1);
    // The last evaluation was the forced one at 1.02, so this request comes about 34.3 ms after
    // it, just over 1/30 s. The one at 1.03 came after 10 ms and was dropped.
    at(overDock, 1.02 + 1.0 / 30 + 0.001, false);
    EXPECT_EQ(switcher->pointerChecks(), base + 2);
}

TEST_F(ProfileSwitcherPanelTest, HideConditionsHideAtOnceAndClearAgain)
{
    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // A suspension notice whose flag cannot be read counts as suspended. The text "false" would
    // turn into a false Bool under QVariant's own conversion, so that case passes only if the type
    // is checked as well. An alpha of exactly 0.01 is already too transparent.
    const std::vector<Case> cases{
        {"presentation mode", [&] { privacy.setPresentationMode(true); },
         [&] { privacy.setPresentationMode(false); }},
        {"onboarding expanded", [&] { store->setOnboardingExpanded(true); },
         [&] { store->setOnboardingExpanded(false); }},
        {"dock not visible", [&] { store->setDockVisible(false); }, [&] { store->setDockVisible(true); }},
        {"dock panel not ordered", [&] { visibility.ordered = false; }, [&] { visibility.ordered = true; }},
        {"dock panel transparent", [&] { visibility.alpha = 0.01; }, [&] { visibility.alpha = 1; }},
        {"compositor suspended",
         [this] { postSuspension(harness.notifications, {{QStringLiteral("suspended"), true}}); },
         [this] { postSuspension(harness.notifications, {{QStringLiteral("suspended"), false}}); }},
        {"suspension without its flag counts as suspended",
         [this] { postSuspension(harness.notifications, {{QStringLiteral("notchSuspended"), false}}); },
         [this] { postSuspension(harness.notifications, {{QStringLiteral("suspended"), false}}); }},
        {"suspension flag that is not a Bool counts as suspended",
         [this] { postSuspension(harness.notifications, {{QStringLiteral("suspended"), QStringLiteral("false")}}); },
         [this] { postSuspension(harness.notifications, {{QStringLiteral("suspended"), false}}); }},
        {"Space transition",
         [this] { harness.notifications.post(NotificationName::spaceTransition); },
         [&] {
             store->setDockVisible(false);
             // The dock's going away has to be delivered before it returns. A transition block
             // ends when the dock is shown again, not on a notice that repeats the present value.
             QCoreApplication::processEvents();
             store->setDockVisible(true);
         }},
        {"full-screen Space with the flag",
         [&] {
             fullscreen = true;
             dock->setProperty(ProfileSwitcherPanel::fullScreenNoneProperty, true);
         },
         [&] { dock->setProperty(ProfileSwitcherPanel::fullScreenNoneProperty, false); }},
    };
    double time = 10;
    for (const Case& c : cases) {
        ASSERT_EQ(at(overDock, time += 1), Stage::expanded) << c.name;
        ASSERT_TRUE(panel().isVisible()) << c.name;
        c.apply();
        QCoreApplication::processEvents();
        // The pointer stays over the dock, so the condition alone explains the tuck. The
        // evaluation is forced here because changing a field of `visibility` sends no event.
        EXPECT_EQ(at(overDock, time += 1), Stage::tucked) << c.name;
        // No waiting: a hide condition removes the window at once, without the tuck motion or the
        // grace that a leaving pointer gets.
        EXPECT_FALSE(panel().isVisible()) << c.name;
        EXPECT_FALSE(switcher->tuckPending()) << c.name;
        EXPECT_FALSE(switcher->lingerPending()) << c.name;
        EXPECT_TRUE(switcher->ignoresMouseEvents()) << c.name;
        c.undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(at(overDock, time += 1), Stage::expanded) << c.name;
        // Reset after the check above on purpose: the undo step clears just the property, so that
        // check also shows that a full-screen answer has no effect without the flag.
        fullscreen = false;
    }
}

TEST_F(ProfileSwitcherPanelTest, SpaceTransitionBlocksUntilTheDockShowsAgain)
{
    at(overDock, 1);
    harness.notifications.post(NotificationName::spaceTransition);
    // Read directly after posting, so the block is set while the notice is being delivered and not
    // at the next evaluation.
    EXPECT_TRUE(switcher->transitionBlocked());
    EXPECT_EQ(at(overDock, 2), Stage::tucked);
    EXPECT_EQ(at(overDock, 3), Stage::tucked);
    // A dockVisible notice that changes nothing leaves the block.
    store->setDockVisible(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(at(overDock, 4), Stage::tucked);
    // The end of a compositor suspension clears it too.
    postSuspension(harness.notifications, {{QStringLiteral("suspended"), false}});
    // The notice says "not suspended" although no suspension was announced before; that is enough
    // to lift the block.
    EXPECT_FALSE(switcher->transitionBlocked());
    EXPECT_EQ(at(overDock, 5), Stage::expanded);

    // An active-Space change alone hides only until the next evaluation.
    harness.notifications.post(NotificationName::windowServerSpaceChanged,
                               QVariant::fromValue<quint32>(Spaces::changedCode));
    EXPECT_EQ(switcher->stage(), Stage::tucked);
    EXPECT_FALSE(panel().isVisible());
    // Nothing had to be cleared in between, which sets this hide apart from the one after a
    // transition.
    EXPECT_EQ(at(overDock, 6), Stage::expanded);
    // The "about to change" notice is not a change.
    harness.notifications.post(NotificationName::windowServerSpaceChanged,
                               QVariant::fromValue<quint32>(Spaces::willChangeCode));
    EXPECT_EQ(switcher->stage(), Stage::expanded);
}

TEST_F(ProfileSwitcherPanelTest, OpenMenusAndInteractionHoldsCountAsInside)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    // The menu belongs to neither the dock nor the switcher; an open menu of the application is
    // counted wherever it is.
    EXPECT_EQ(switcher->menuDepth(), 1);
    EXPECT_EQ(at(far, 1), Stage::expanded);
    EXPECT_FALSE(switcher->lingerPending());

    // A hide resets the depth even while the menu stays open.
    harness.notifications.post(NotificationName::windowServerSpaceChanged,
                               QVariant::fromValue<quint32>(Spaces::changedCode));
    EXPECT_EQ(switcher->menuDepth(), 0);
    // The hide of a menu that is no longer counted must not take the depth below zero, or the next
    // menu to open would go unnoticed.
    menu.hide();
    EXPECT_EQ(switcher->menuDepth(), 0);
    // No grace here: the Space change had already tucked the switcher, and the grace protects an
    // expanded one.
    EXPECT_EQ(at(far, 2), Stage::tucked);

    const QUuid token = QUuid::createUuid();
    store->holdInteraction(token, true);
    EXPECT_EQ(at(far, 3), Stage::expanded);
    // No events are processed after the release, so the grace counts from the evaluation at 4 and
    // ends at 4.8. That is why 4 still gives expanded and 5 gives tucked.
    store->holdInteraction(token, false);
    EXPECT_EQ(at(far, 4), Stage::expanded); // grace after the hold ends
    EXPECT_EQ(at(far, 5), Stage::tucked);
}

TEST_F(ProfileSwitcherPanelTest, FullScreenSpaceIsReadOnlyWithTheFlagAndCached)
{
    at(overDock, 1);
    at(overDock, 2);
    // Without the property on the dock the reader is not called at all.
    EXPECT_EQ(fullscreenReads, 0);

    dock->setProperty(ProfileSwitcherPanel::fullScreenNoneProperty, true);
    at(overDock, 3);
    at(overDock, 4);
    // Two evaluations and the property change share one read.
    EXPECT_EQ(fullscreenReads, 1);
    EXPECT_EQ(switcher->stage(), Stage::expanded);
    // The flag is copied to the switcher's window.
    EXPECT_TRUE(panel().property(ProfileSwitcherPanel::fullScreenNoneProperty).toBool());

    // A compositor notice drops the cached answer.
    fullscreen = true;
    postSuspension(harness.notifications, {{QStringLiteral("suspended"), false}});
    // The notice itself sets off an evaluation, which reads again and finds the full-screen Space,
    // though neither pointer nor clock has moved.
    EXPECT_EQ(fullscreenReads, 2);
    EXPECT_EQ(switcher->stage(), Stage::tucked);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(ProfileSwitcherPanelTest, DockEventsForceAnEvaluation)
{
    at(overDock, 1);
    ASSERT_EQ(panel().geometry(), switcherFrame);
    dock->move(0, 400);
    // The switcher keeps its distance to the dock: 400 - 1 - 30 = 369. After the resize the centre
    // lies at x 200, which gives 200 - 114 = 86.
    EXPECT_TRUE(waitUntil([&] { return panel().geometry() == QRect(286, 369, 228, 30); }));
    dock->resize(400, 64);
    EXPECT_TRUE(waitUntil([&] { return panel().geometry() == QRect(86, 369, 228, 30); }));
    // The content hiding is seen through the injected reader's eyes.
    visibility.contentVisible = false;
    content->hide();
    EXPECT_EQ(switcher->stage(), Stage::tucked);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(ProfileSwitcherPanelTest, AfterCloseEverythingLeavesItHidden)
{
    at(overDock, 1);
    ASSERT_TRUE(panel().isVisible());
    switcher->close();
    EXPECT_TRUE(switcher->isClosed());
    EXPECT_FALSE(panel().isVisible());
    // Even a forced evaluation with the pointer over the dock does nothing after closing. The
    // notices and dock changes that follow would each have led to an evaluation before.
    EXPECT_EQ(at(overDock, 2), Stage::tucked);
    postSuspension(harness.notifications, {{QStringLiteral("suspended"), false}});
    store->setDockVisible(false);
    QCoreApplication::processEvents();
    store->setDockVisible(true);
    QCoreApplication::processEvents();
    dock->move(0, 300);
    EXPECT_EQ(switcher->stage(), Stage::tucked);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(ProfileSwitcherPanelTest, PresentationModeAtCreationWithdrawsTheWindow)
{
    privacy.setPresentationMode(true);
    // A second switcher beside the fixture's own, created with presentation mode already on. It
    // shares dock, store and monitor, and is destroyed at the end of this scope, before the
    // fixture takes the dock down.
    std::unique_ptr<ProfileSwitcherPanel> second = makeSwitcher();
    QCoreApplication::processEvents();
    EXPECT_TRUE(privacy.isRegistered(second->panel()));
    EXPECT_FALSE(monitor.isSubscribed(second.get()));
    pointer = overDock;
    now = 50;
    // The pointer is over the dock and the request comes straight from the test, so presentation
    // mode is what keeps it tucked.
    second->refresh();
    EXPECT_EQ(second->stage(), Stage::tucked);
    EXPECT_FALSE(second->panel()->isVisible());
}

TEST_F(ProfileSwitcherPanelTest, RealReaderFollowsTheDockPanel)
{
    // Calls the reader directly on the real panel; the fixture's `visibility` plays no part in
    // this test.
    const ProfileSwitcherParentVisibility shown = ProfileSwitcherPanel::readParentVisibility(*dock);
    EXPECT_TRUE(shown.ordered);
    EXPECT_TRUE(shown.contentVisible);
    EXPECT_DOUBLE_EQ(shown.alpha, 1);
    EXPECT_EQ(shown.contentFrame, QRectF(dockFrame));
    EXPECT_FALSE(shown.screenFrames.isEmpty());
    EXPECT_TRUE(shown.allowsSwitcher());

    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
        std::function<bool(const ProfileSwitcherParentVisibility&)> check;
    };
    const std::vector<Case> cases{
        {"content hidden", [&] { content->hide(); }, [&] { content->show(); },
         [](const auto& v) { return !v.contentVisible; }},
        {"content removed", [&] { content->setParent(nullptr); }, [&] {
             // Taking a widget out of its parent and putting it back hides it and moves it, so
             // geometry and visibility have to be restored too. In between, the content has no
             // owner but this test.
             content->setParent(dock.get());
             content->setGeometry(dock->rect());
             content->show();
         },
         [](const auto& v) { return !v.contentVisible && v.alpha == 0 && v.contentFrame.isNull(); }},
        {"nearly transparent", [&] { dock->setWindowOpacity(0.005); }, [&] { dock->setWindowOpacity(1); },
         [](const auto& v) { return v.alpha < 0.01; }},
        {"ignores the mouse", [&] { dock->setAttribute(Qt::WA_TransparentForMouseEvents, true); },
         [&] { dock->setAttribute(Qt::WA_TransparentForMouseEvents, false); },
         [](const auto& v) { return v.ignoresMouseEvents; }},
        {"ordered out", [&] { dock->orderOut(); }, [&] { dock->orderFrontRegardless(); },
         [](const auto& v) { return !v.ordered; }},
    };
    for (const Case& c : cases) {
        c.apply();
        const ProfileSwitcherParentVisibility changed = ProfileSwitcherPanel::readParentVisibility(*dock);
        EXPECT_TRUE(c.check(changed)) << c.name;
        // Every case starts from the allowed state and changes one thing, so each condition is
        // shown to be enough on its own to refuse the switcher.
        EXPECT_FALSE(changed.allowsSwitcher()) << c.name;
        c.undo();
    }
    EXPECT_EQ(ProfileSwitcherPanel::readParentVisibility(*dock).contentFrame, QRectF(dockFrame));
}

TEST_F(ProfileSwitcherPanelTest, StageLeavingExpandedReleasesTheViewsHold)
{
    at(overDock, 1);
    ProfileSwitcherView* view = switcher->view();
    // The last point is the first one in screen coordinates: (286 + 10, 469 + 10) = (296, 479).
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(296, 479));
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(store->hasDockInteraction());
    // The hold keeps it expanded wherever the pointer goes.
    EXPECT_EQ(at(far, 2), Stage::expanded);
    // Three seconds after the pointer went far, long past the 0.8 s grace, so it is the view's
    // hold and not the grace that keeps it expanded.
    EXPECT_EQ(at(far, 5), Stage::expanded);
    harness.notifications.post(NotificationName::spaceTransition);
    // The hold must end together with the expanded stage; kept by a hidden view, it would go on
    // counting as an interaction with the dock.
    EXPECT_FALSE(store->hasDockInteraction());
    EXPECT_EQ(switcher->stage(), Stage::tucked);
}

TEST(ProfileSwitcherContent, TheShownChildIsTheDocksContent)
{
    QWidget dock;
    EXPECT_EQ(ProfileSwitcherPanel::contentWidget(dock), nullptr);
    auto* replaced = new QWidget(&dock);
    replaced->hide();
    // A child by ownership but a window of its own, so it is passed over even though it is shown
    // and the plain child is not.
    auto* popup = new QWidget(&dock, Qt::Window);
    popup->show();
    EXPECT_EQ(ProfileSwitcherPanel::contentWidget(dock), replaced); // hidden, but the only one
    auto* current = new QWidget(&dock);
    // The dock itself is never shown here, so isVisible() is false for its children. What counts
    // is whether the child was hidden itself, which lets the choice be made before the dock
    // appears.
    current->show();
    EXPECT_EQ(ProfileSwitcherPanel::contentWidget(dock), current);
    current->hide();
    // With no child shown, the choice falls back to the first one.
    EXPECT_EQ(ProfileSwitcherPanel::contentWidget(dock), replaced);
    popup->hide();
}

TEST_F(ProfileSwitcherPanelTest, FullScreenSpaceIsReadFromTheDesktopHandedIn)
{
    QScreen* screen = dock->screen();
    ASSERT_NE(screen, nullptr);
    const QRect display = screen->geometry();
    MemoryDesktopState desktop;
    ASSERT_TRUE(desktop.open());
    desktop.setCurrentDesktop(0);
    // A window that covers the dock's whole screen on the current desktop, so the cases below
    // differ in the two flags alone.
    DesktopWindow window;
    window.id = 7;
    window.frame = display;
    window.desktop = 0;

    struct Case {
        const char* name;
        bool fullscreen;
        bool hidden;
        bool answer;
    };
    const std::vector<Case> cases{
        {"a full-screen window", true, false, true},
        {"a window that is not full screen", false, false, false},
        {"a minimised full-screen window", true, true, false},
    };
    for (const Case& c : cases) {
        window.fullscreen = c.fullscreen;
        window.hidden = c.hidden;
        desktop.setActiveWindow(window);
        EXPECT_EQ(ProfileSwitcherPanel::readFullscreenSpace(*dock, &desktop), c.answer) << c.name;
    }
    window.fullscreen = true;
    window.hidden = false;
    desktop.setActiveWindow(window);
    // With the same full-screen window active, a missing desktop or a closed one still answers
    // "not full screen", so the switcher is not hidden for want of information.
    EXPECT_FALSE(ProfileSwitcherPanel::readFullscreenSpace(*dock, nullptr));
    desktop.close();
    EXPECT_FALSE(ProfileSwitcherPanel::readFullscreenSpace(*dock, &desktop));

    // The default reader asks the desktop the controller was given.
    ASSERT_TRUE(desktop.open());
    switcher.reset();
    switcher = std::make_unique<ProfileSwitcherPanel>(
        *dock, *store, nullptr, nullptr, monitor, privacy, &desktop, nullptr, [this](QWidget&) { return visibility; },
        ProfileSwitcherPanel::FullscreenReader{}, [this] { return pointer; }, [this] { return now; });
    QCoreApplication::processEvents();
    EXPECT_EQ(at(overDock, 1), Stage::expanded);
    // Until now the default reader was not consulted, as the stage above shows; with the property
    // set, the full-screen window tucks the switcher.
    dock->setProperty(ProfileSwitcherPanel::fullScreenNoneProperty, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(at(overDock, 2), Stage::tucked);
    EXPECT_GT(desktop.readCount(), 0);
}
