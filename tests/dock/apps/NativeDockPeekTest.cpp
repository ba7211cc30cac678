/*
 * Feeds a NativeDockPeek simulated Shift, key, mouse, menu and notification input and checks when
 * it shows and hides its preview. The fixture joins the peek to a MemoryKeyboardMonitor and a
 * settable clock, and its handler appends each callback to `sent`, which is thus the ordered log
 * of shows (true) and hides (false). Tests send events with explicit times in seconds, then
 * compare that log with the gesture, timer, key and menu state the peek exposes. The last two
 * tests build their own peek, to cover a monitor that cannot start and one destroyed early.
 */
#include "dock/apps/NativeDockPeek.h"

#include "platform/AppNotifications.h"
#include "platform/memory/MemoryKeyboardMonitor.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QMenu>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

class NativeDockPeekTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NativeDockPeek::Readers readers;
        // Only the time reader is set here, so the modifier and mouse readers fall back to the
        // monitor. The lambda reads `clock` at call time, which lets a test move the time in the
        // middle of a gesture.
        readers.monotonicTime = [this] { return clock; };
        peek = std::make_unique<NativeDockPeek>(notifications, readers, monitor.get());
    }

    void start()
    {
        // `enabled` is read through `this` on each call, so a test can switch the peek off after
        // starting it.
        peek->start([this] { return enabled; }, [] { return true; }, [this](bool on) { sent.push_back(on); });
    }

    // The length decides the outcome from an idle state: 0.1 s latches the preview, while 0.5 s
    // counts as a hold and ends it on release.
    void tap(double at, double length)
    {
        monitor->pressShift(at);
        monitor->releaseShift(at + length);
    }

    // Declared first: the monitor and the notification centre outlive the
    // peek, as the shell's do.
    AppNotifications notifications;
    std::unique_ptr<MemoryKeyboardMonitor> monitor = std::make_unique<MemoryKeyboardMonitor>();
    std::unique_ptr<NativeDockPeek> peek;
    std::vector<bool> sent;
    double clock = 100;
    bool enabled = true;
};

TEST_F(NativeDockPeekTest, StartWatchesTheMonitorOnceAndTheReadersDefaultToIt)
{
    EXPECT_FALSE(peek->isRunning());
    start();
    EXPECT_TRUE(peek->isRunning());
    EXPECT_TRUE(monitor->isWatching());

    // setModifiers changes what the monitor reports without delivering a key event, so no gesture
    // begins here although Shift is in the set.
    monitor->setModifiers(Qt::ShiftModifier | Qt::ControlModifier);
    monitor->setMouseButtons(Qt::RightButton);
    EXPECT_EQ(peek->readers().modifierFlags(), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(peek->readers().pressedMouseButtons(), Qt::MouseButtons(Qt::RightButton));

    // A second start keeps the first handlers.
    std::vector<bool> other;
    peek->start([] { return true; }, [] { return true; }, [&](bool on) { other.push_back(on); });
    monitor->setModifiers({});
    monitor->setMouseButtons({});
    tap(1.0, 0.1);
    // A latching tap logs a single true: the press shows the preview and the release adds nothing.
    EXPECT_EQ(sent, std::vector<bool>{true});
    EXPECT_TRUE(other.empty());
}

TEST_F(NativeDockPeekTest, QuickTapsLatchAndUnlatchWhileHoldsShowOnlyDuringTheHold)
{
    start();
    // The preview is shown on the press itself, before it is known whether this will be a tap or a
    // hold. The timer runs while Shift is down and stops on release, even when the preview stays
    // latched.
    monitor->pressShift(1.0);
    EXPECT_TRUE(peek->isActive());
    EXPECT_TRUE(peek->timerRunning());
    monitor->releaseShift(1.1);
    EXPECT_FALSE(peek->timerRunning());
    EXPECT_TRUE(peek->gesture().latched);
    EXPECT_EQ(sent, std::vector<bool>{true});

    // With the preview already latched, this press logs no second true; the whole tap adds one
    // false.
    tap(2.0, 0.2);
    EXPECT_EQ(sent, (std::vector<bool>{true, false}));

    tap(3.0, 0.5);
    EXPECT_EQ(sent, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(peek->isActive());
}

TEST_F(NativeDockPeekTest, OtherInputDuringTheHoldPreventsTheLatch)
{
    struct Case {
        const char* name;
        std::function<void(MemoryKeyboardMonitor&)> during;
    };
    // Each action runs between a press at 1.0 and a release at 1.05. That is short enough to latch
    // on its own, so the hide on release comes from the other input and not from the length.
    const std::vector<Case> cases{
        {"a letter", [](MemoryKeyboardMonitor& m) { m.pressKey(38, 1.01); m.releaseKey(38, 1.02); }},
        {"a mouse click", [](MemoryKeyboardMonitor& m) { m.pressMouse(Qt::LeftButton); m.releaseMouse(Qt::LeftButton); }},
        {"Control", [](MemoryKeyboardMonitor& m) {
             m.pressModifier(Qt::ControlModifier, 1.01);
             m.releaseModifier(Qt::ControlModifier, 1.02);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. The log is cleared here and the peek stopped at the end of
        // each round, because start() on a running peek is ignored.
        sent.clear();
        start();
        monitor->pressShift(1.0);
        c.during(*monitor);
        EXPECT_TRUE(peek->isActive()) << "the preview stays while Shift is down";
        monitor->releaseShift(1.05);
        EXPECT_EQ(sent, (std::vector<bool>{true, false}));
        EXPECT_TRUE(peek->keysDown().isEmpty());
        peek->stop();
    }
}

TEST_F(NativeDockPeekTest, PressesThatMayNotBeginShowNothing)
{
    start();
    // Meta goes down before the tap and up after it, so it is held for the whole of the Shift
    // press from 1.1 to 1.2.
    monitor->pressModifier(Qt::MetaModifier, 1.0);
    tap(1.1, 0.1);
    monitor->releaseModifier(Qt::MetaModifier, 1.3);
    EXPECT_TRUE(sent.empty());

    enabled = false;
    tap(2.0, 0.1);
    EXPECT_TRUE(sent.empty());

    enabled = true;
    peek->menuDidBeginTracking();
    tap(3.0, 0.1);
    EXPECT_TRUE(sent.empty());
    peek->menuDidEndTracking();
    // The unmatched second end leaves the depth at 0 instead of -1, and the next tap latches as
    // usual.
    peek->menuDidEndTracking();
    EXPECT_EQ(peek->menuDepth(), 0);
    tap(4.0, 0.1);
    EXPECT_EQ(sent, std::vector<bool>{true});
}

TEST_F(NativeDockPeekTest, ASecondShiftChangesNothingAndTheLastReleaseCounts)
{
    start();
    monitor->pressShift(1.0);
    // The gesture lasts until both Shifts are up: the release at 1.1 leaves it down, and the one
    // at 1.2 ends it, 0.2 s after the first press, which still latches.
    monitor->pressShift(1.05, true);
    monitor->releaseShift(1.1);
    EXPECT_TRUE(peek->gesture().isDown);
    monitor->releaseShift(1.2, true);
    EXPECT_EQ(sent, std::vector<bool>{true});
    EXPECT_TRUE(peek->gesture().latched);
}

TEST_F(NativeDockPeekTest, AModifierEventWithoutATimeUsesTheClock)
{
    start();
    clock = 50.0;
    // An event time of 0 means that no time was given, so the press is stamped 50.0 from the clock
    // and the release 50.3.
    monitor->pressShift(0);
    EXPECT_EQ(peek->gesture().pressedAt, 50.0);
    clock = 50.3;
    monitor->releaseShift(0);
    EXPECT_FALSE(peek->gesture().latched) << "0.3 s is a hold, not a tap";
}

TEST_F(NativeDockPeekTest, TheTickEndsAMissedReleaseAndADisabledPeek)
{
    start();
    monitor->pressShift(1.0);
    monitor->setModifiers({}); // the release never arrives
    // tick() compares the gesture with the modifiers the monitor reports now, and so notices that
    // Shift is up without a release event.
    peek->tick();
    EXPECT_EQ(sent, (std::vector<bool>{true, false}));
    EXPECT_FALSE(peek->timerRunning());

    monitor->pressShift(2.0);
    enabled = false;
    peek->tick();
    EXPECT_EQ(sent, (std::vector<bool>{true, false, true, false}));
    // Disabling hides the preview but does not end the gesture. It stays down and cancelled, and
    // the timer keeps running until Shift is seen to be up.
    EXPECT_TRUE(peek->gesture().cancelled) << "Shift is still down";

    // The real timer does it too.
    enabled = true;
    monitor->setModifiers({});
    ASSERT_TRUE(peek->timerRunning());
    EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return !peek->gesture().isDown; }));
    EXPECT_FALSE(peek->timerRunning());
}

TEST_F(NativeDockPeekTest, SystemNoticesEndALatchedPreview)
{
    start();
    for (const QString& name : {NotificationName::spaceTransition, NotificationName::missionControlChanged,
                                NotificationName::permissionsChanged}) {
        SCOPED_TRACE(name.toStdString());
        sent.clear();
        // Every round needs the notice of the round before to have ended the latch; otherwise this
        // tap would unlatch the preview instead of showing it.
        tap(1.0, 0.1);
        ASSERT_TRUE(peek->isActive());
        notifications.post(QStringLiteral("PierLane.unrelated"));
        EXPECT_TRUE(peek->isActive());
        notifications.post(name);
        EXPECT_FALSE(peek->isActive());
        EXPECT_EQ(sent, (std::vector<bool>{true, false}));
    }
}

TEST_F(NativeDockPeekTest, LeavingFocusForgetsHeldKeysAndKeepsAVisiblePreview)
{
    start();
    monitor->pressKey(38, 1.0);
    ASSERT_FALSE(peek->keysDown().isEmpty());
    peek->focusLeft();
    EXPECT_TRUE(peek->keysDown().isEmpty());

    tap(2.0, 0.1); // latched
    monitor->pressKey(38, 2.5);
    peek->focusLeft();
    EXPECT_TRUE(peek->keysDown().isEmpty());
    EXPECT_TRUE(peek->isActive());

    // An open menu keeps a new press from beginning, but it does not end a preview that is already
    // latched.
    peek->menuDidBeginTracking();
    EXPECT_EQ(peek->menuDepth(), 1);
    EXPECT_TRUE(peek->isActive());
    EXPECT_EQ(sent, std::vector<bool>{true});
}

TEST_F(NativeDockPeekTest, AShownMenuCountsAsTracking)
{
    start();
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(0, 0));
    // The test never calls menuDidBeginTracking: the peek notices the real menu by itself. The
    // depth is waited for, as it need not have changed when popup() returns.
    EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return peek->menuDepth() == 1; }));
    menu.hide();
    EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return peek->menuDepth() == 0; }));
}

TEST_F(NativeDockPeekTest, StartWithShiftHeldFollowsAQuietPress)
{
    monitor->setModifiers(Qt::ShiftModifier);
    start();
    // A Shift already down at the start is taken up as a cancelled press: it shows nothing and
    // cannot latch, but the timer follows it until the release.
    EXPECT_TRUE(peek->gesture().isDown);
    EXPECT_TRUE(peek->gesture().cancelled);
    EXPECT_TRUE(peek->timerRunning());
    monitor->releaseShift(1.0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(peek->gesture().latched);
}

TEST_F(NativeDockPeekTest, StopEndsThePreviewAndTheRestartedPeekWorksAgain)
{
    start();
    monitor->pressShift(1.0);
    peek->menuDidBeginTracking();
    // Stopping in the middle of a hold with a menu open sends the closing false and resets
    // gesture, timer and menu depth, so nothing carries over into the next start.
    peek->stop();
    EXPECT_EQ(sent, (std::vector<bool>{true, false}));
    EXPECT_FALSE(peek->isRunning());
    EXPECT_FALSE(monitor->isWatching());
    EXPECT_FALSE(peek->timerRunning());
    EXPECT_EQ(peek->menuDepth(), 0);
    EXPECT_EQ(peek->gesture(), DockShiftGesture{});

    notifications.post(NotificationName::spaceTransition);
    EXPECT_EQ(sent.size(), 2u);

    // Without this the monitor would still report Shift, and the restart would take up a cancelled
    // press instead of waiting for a new one.
    monitor->setModifiers({}); // Shift went up while stopped
    start();
    tap(2.0, 0.1);
    EXPECT_EQ(sent, (std::vector<bool>{true, false, true}));
}

TEST_F(NativeDockPeekTest, CancelEndsAnyPreview)
{
    start();
    tap(1.0, 0.1);
    monitor->pressKey(38, 1.5);
    peek->cancel();
    EXPECT_EQ(sent, (std::vector<bool>{true, false}));
    EXPECT_TRUE(peek->keysDown().isEmpty());
    // A hide is sent only while a preview is showing, so the second cancel adds nothing to the
    // log.
    peek->cancel();
    EXPECT_EQ(sent.size(), 2u);
}

TEST(NativeDockPeekWithoutMonitorTest, AMonitorThatCannotStartLeavesThePeekRunning)
{
    MemoryKeyboardMonitor monitor;
    monitor.setAvailable(false);
    AppNotifications notifications;
    NativeDockPeek peek(notifications, {}, &monitor);
    std::vector<bool> sent;
    peek.start([] { return true; }, [] { return true; }, [&](bool on) { sent.push_back(on); });
    // isRunning() tells whether the peek was started, not whether the monitor is watching; with
    // the monitor unavailable, the press below does not reach the handler.
    EXPECT_TRUE(peek.isRunning());
    monitor.pressShift(1.0);
    EXPECT_TRUE(sent.empty());
    peek.stop();
}

TEST(NativeDockPeekWithoutMonitorTest, AMonitorGoneBeforeThePeekLeavesItReadingQt)
{
    auto monitor = std::make_unique<MemoryKeyboardMonitor>();
    // Shift and the left button are set so that the monitor's answers differ from Qt's, which
    // shows where the readers get theirs before and after the monitor goes.
    monitor->setModifiers(Qt::ShiftModifier);
    monitor->setMouseButtons(Qt::LeftButton);
    AppNotifications notifications;
    NativeDockPeek peek(notifications, {}, monitor.get());
    std::vector<bool> sent;
    peek.start([] { return true; }, [] { return true; }, [&](bool on) { sent.push_back(on); });
    EXPECT_TRUE(monitor->isWatching());
    EXPECT_EQ(peek.readers().modifierFlags(), Qt::KeyboardModifiers(Qt::ShiftModifier));

    monitor.reset();
    // Nothing is pressed in this offscreen session: the answers are Qt's,
    // and stopping does not reach for the monitor that is gone.
    ASSERT_FALSE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    EXPECT_EQ(peek.readers().modifierFlags(), QGuiApplication::queryKeyboardModifiers());
    EXPECT_EQ(peek.readers().pressedMouseButtons(), QGuiApplication::mouseButtons());
    peek.cancel();
    peek.stop();
    EXPECT_FALSE(peek.isRunning());
}

} // namespace
