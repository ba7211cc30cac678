// The small records around the controller: the window-state gate, the
// return from full screen, the reveal state and the recovery schedule.

#include "dock/visibility/DockFullscreenReturnRecovery.h"
#include "dock/visibility/DockRecoverySchedule.h"
#include "dock/visibility/DockRevealState.h"
#include "dock/visibility/DockVisibilityScript.h"
#include "dock/visibility/WindowStateGate.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

TEST(WindowStateGateTest, UnverifiedReadingsMustHoldForTheStabilityWindow)
{
    // The time is in seconds after the invalidation at 10, and accepted is the answer expected
    // from offer for that reading.
    struct Reading {
        double at;
        bool fullscreen;
        bool accepted;
    };
    struct Case {
        const char* name;
        std::vector<Reading> readings;
    };
    // In the flipping row the last reading comes 0.15 s after the first, longer than the 0.12 s
    // that suffices in the last row. It is still refused, because each change of value starts the
    // wait again.
    const std::vector<Case> cases{
        {"the same value 0.13 s long", {{0.0, true, false}, {0.05, true, false}, {0.13, true, true}}},
        {"a value that flips never settles", {{0.0, true, false}, {0.05, false, false}, {0.1, true, false},
                                               {0.15, false, false}}},
        {"exactly the window", {{0.0, false, false}, {0.12, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowStateGate gate;
        // The gate holds an accepted false before it is invalidated. The last row offers false
        // again and is refused at first, so an earlier accepted value gives no shortcut after
        // invalidate.
        gate.accept(false);
        gate.invalidate(10, false);
        for (const Reading& reading : c.readings) {
            SCOPED_TRACE(reading.at);
            // In floating point, 10.12 - 10 comes out slightly below 0.12, so the row that lasts
            // exactly the window is sensitive to how the gate compares times.
            EXPECT_EQ(gate.offer(reading.fullscreen, false, 10 + reading.at), reading.accepted);
        }
    }
}

TEST(WindowStateGateTest, VerifiedReadingsPassAtOnceAndTheDeadlineForcesAValue)
{
    WindowStateGate gate;
    // The deadline is set 0.8 s after the time passed in, hence 10.8, and the second argument is
    // kept as returningFromFullscreen.
    gate.invalidate(10, true);
    EXPECT_FALSE(gate.ready());
    EXPECT_EQ(gate.readinessDeadline, 10.8);
    EXPECT_TRUE(gate.returningFromFullscreen);
    // The second argument marks the reading as verified, so a single one passes only 0.01 s after
    // the invalidation.
    EXPECT_TRUE(gate.offer(true, true, 10.01));
    gate.accept(true);
    EXPECT_TRUE(gate.ready());
    EXPECT_FALSE(gate.readinessDeadline);
    // The accepted value needs no stability once no fallback is asked for.
    EXPECT_TRUE(gate.offer(true, false, 10.02));
    // A value that differs from the accepted one is refused on a single unverified reading, even
    // while the gate is ready.
    EXPECT_FALSE(gate.offer(false, false, 10.02));

    // The generation is read after invalidate so that it belongs to the current wait. Time 21 is
    // past the deadline of 20.8, so only the old generation can explain the first refusal.
    gate.invalidate(20, false);
    const int generation = gate.generation;
    EXPECT_FALSE(gate.expire(generation - 1, false, 21)); // an old generation
    EXPECT_FALSE(gate.expire(generation, false, 20.79));  // before the deadline
    // The deadline itself counts as reached, and the value passed to expire becomes the accepted
    // one without any stable reading.
    EXPECT_TRUE(gate.expire(generation, false, 20.8));
    EXPECT_TRUE(gate.ready());
    EXPECT_EQ(gate.acceptedFullscreen, false);
    EXPECT_TRUE(gate.needsStableFallback);
    // The copy lets one comparison cover the whole gate. The late call passes the opposite value,
    // true, so a wrongly applied expiry would show up.
    const WindowStateGate after = gate;
    EXPECT_FALSE(gate.expire(generation, true, 30)); // already ready: nothing changes
    EXPECT_EQ(gate, after);
}

TEST(DockFullscreenReturnRecoveryTest, RecognisesOnlyVerifiedReturnsFromFullScreen)
{
    struct Step {
        std::optional<quint64> space;
        bool fullscreen;
        bool verified;
        bool returned;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int revision;
        std::optional<quint64> desktop;
    };
    // A return needs a full screen Space first, then a verified reading of a different, known
    // Space that is not full screen. Each row without a return leaves out one of these and must
    // keep revision at 0 and desktopSpace empty.
    const std::vector<Case> cases{
        {"full screen 7 then desktop 3", {{7, true, true, false}, {3, false, true, true}}, 1, 3},
        {"an unverified desktop waits for a verified one",
         {{7, true, true, false}, {3, false, false, false}, {3, false, true, true}}, 1, 3},
        {"a desktop without full screen before", {{3, false, true, false}}, 0, std::nullopt},
        {"the same Space", {{7, true, true, false}, {7, false, true, false}}, 0, std::nullopt},
        {"no Space", {{7, true, true, false}, {std::nullopt, false, true, false}}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockFullscreenReturnRecovery recovery;
        // One recovery object sees all steps of a row in order, since the answer for a step
        // depends on those before it.
        for (const Step& step : c.steps)
            EXPECT_EQ(recovery.observe(step.space, step.fullscreen, step.verified), step.returned);
        EXPECT_EQ(recovery.revision, c.revision);
        EXPECT_EQ(recovery.desktopSpace, c.desktop);
        EXPECT_EQ(recovery.backingPending, c.desktop.has_value());
        EXPECT_EQ(recovery.awaitingExposure, c.desktop.has_value());
    }
}

TEST(DockRevealStateTest, ResetRaisesTheGenerationOnlyForADwellAndDropAlways)
{
    DockRevealState state;
    // No dwell is running yet, so there is nothing to cancel and the generation stays 0.
    state.resetDwell();
    EXPECT_EQ(state.generation, 0);
    state.edgeSince = 3;
    state.fullscreenAuthorized = true;
    state.resetDwell();
    EXPECT_EQ(state.generation, 1);
    // Ending a dwell leaves the authorization alone; only the drop below takes it away.
    EXPECT_TRUE(state.fullscreenAuthorized);
    state.drop();
    EXPECT_EQ(state.generation, 2);
    EXPECT_FALSE(state.fullscreenAuthorized);
    EXPECT_FALSE(state.edgeSince);
}

TEST(DockRecoveryScheduleTest, RunsFourTimesAtGrowingIntervalsUntilStopped)
{
    // Time moves only through advance, so the test runs without real waiting and the run times can
    // be predicted.
    ScriptedDockClock clock;
    const double start = clock.now;
    DockRecoverySchedule schedule(clock.scheduler());
    QList<double> firstRuns;
    QList<double> secondRuns;
    schedule.start([&] { firstRuns.append(clock.now - start); });
    // This stops short of the first run, due 0.15 s after a start, so the replaced callback must
    // never be called.
    clock.advance(0.1);
    schedule.start([&] { secondRuns.append(clock.now - start); }); // replaces the first
    // Ten seconds is far beyond the last expected run, so a fifth one would be caught by the size
    // check.
    clock.advance(10);
    EXPECT_TRUE(firstRuns.isEmpty());
    // This must be an ASSERT, because the loop below indexes secondRuns and would read past its
    // end if runs were missing.
    ASSERT_EQ(secondRuns.size(), 4);
    // Times count from the first start, while the second came at 0.1. The waits are therefore
    // 0.15, 0.4, 0.8 and 1.5 s: 0.1 + 0.15 = 0.25, then 0.65, 1.45 and 2.95.
    const QList<double> expected{0.25, 0.65, 1.45, 2.95};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(secondRuns[i], expected[i], 1e-9);
    EXPECT_FALSE(schedule.isRunning());

    QList<double> runs;
    schedule.start([&] { runs.append(clock.now); });
    // Runs fall 0.15 and 0.55 s after the start and the third is due at 1.35, so stopping at 0.6
    // leaves exactly two.
    clock.advance(0.6);
    schedule.stop();
    clock.advance(10);
    EXPECT_EQ(runs.size(), 2);
}

} // namespace
