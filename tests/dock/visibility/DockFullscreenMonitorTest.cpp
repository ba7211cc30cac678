/*
 * Checks how DockFullscreenMonitor throttles its reads, on a scripted clock where time passes only
 * through advance(). While it runs, each tick reads the space, but the windows are read at most
 * once per interval. A tick that comes too early leaves a single trailing tick scheduled for the
 * end of the interval, so the last change of a burst is not missed. start() supplies the clock and
 * the two read callbacks; stop() drops the trailing tick and forgets the time of the last read,
 * but keeps the interval.
 */
#include "dock/visibility/DockFullscreenMonitor.h"

#include "dock/visibility/DockVisibilityScript.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A monitor on the scripted clock, counting its refreshes.
struct FullscreenMonitorRig {
    ScriptedDockClock clock;
    QObject context;
    // Initialised from the two members above it, so it has to stay declared after them.
    DockFullscreenMonitor monitor{clock.scheduler(), &context};
    int spaceReads = 0;
    int windowReads = 0;
    std::vector<double> windowReadTimes;

    void start(double interval)
    {
        // The callbacks capture the rig's address, so a rig must not be copied or moved once
        // started.
        monitor.start(
            interval, [this] { return clock.now; }, [this] { ++spaceReads; },
            [this] {
                ++windowReads;
                windowReadTimes.push_back(clock.now);
            });
    }
};

TEST(DockFullscreenMonitor, StartsStoppedWithTheDefaultInterval)
{
    FullscreenMonitorRig rig;
    EXPECT_FALSE(rig.monitor.running());
    EXPECT_DOUBLE_EQ(rig.monitor.windowInterval(), 0.75);
    // With the last read at minus infinity, the first tick after a start is past the interval,
    // whatever the clock says.
    EXPECT_TRUE(std::isinf(rig.monitor.lastWindowRead()) && rig.monitor.lastWindowRead() < 0);
    // A tick before start() has to be ignored: it neither reads nor schedules anything.
    rig.monitor.tick();
    EXPECT_EQ(rig.spaceReads, 0);
    EXPECT_EQ(rig.clock.scheduled(), 0u);
}

TEST(DockFullscreenMonitor, TheSpaceOnEveryTickTheWindowsOncePerInterval)
{
    // Announcements at these offsets (seconds after the first one); the
    // window reads expected at these offsets, trailing ticks included.
    struct Case {
        const char* name;
        double interval;
        std::vector<double> ticks;
        std::vector<double> expectedWindowReads;
        int expectedSpaceReads;
    };
    // The space count includes the trailing ticks. In the straddling case the windows are read at
    // 0; the tick at 0.5 is early and waits until 0.75; those at 0.8 and 1.0 share one trailing
    // tick at 1.5. That makes four announcements plus two trailing ticks, six space reads.
    const std::vector<Case> cases{
        {"one announcement reads both", 2, {0}, {0}, 1},
        {"a burst within the interval: one trailing read at its end", 2, {0, 0.15, 0.3, 1.9}, {0, 2}, 5},
        {"the next announcement after the interval reads at once", 2, {0, 2.5}, {0, 2.5}, 2},
        {"announcements straddling the interval", 0.75, {0, 0.5, 0.8, 1.0}, {0, 0.75, 1.5}, 6},
        {"full-screen interval", 0.4, {0, 0.1, 0.2, 0.3}, {0, 0.4}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullscreenMonitorRig rig;
        const double origin = rig.clock.now;
        rig.start(c.interval);
        double at = 0;
        for (const double tick : c.ticks) {
            // The offsets count from the first tick, so each is turned into a step from the one
            // before. The summed steps carry rounding errors, hence the tolerance in the
            // comparison below.
            rig.clock.advance(tick - at);
            at = tick;
            rig.monitor.tick();
        }
        // Longer than any interval in the table, so a trailing tick still waiting falls due here.
        rig.clock.advance(10);
        ASSERT_EQ(rig.windowReadTimes.size(), c.expectedWindowReads.size());
        for (size_t i = 0; i < c.expectedWindowReads.size(); ++i)
            EXPECT_NEAR(rig.windowReadTimes[i] - origin, c.expectedWindowReads[i], 1e-9) << i;
        EXPECT_EQ(rig.spaceReads, c.expectedSpaceReads);
        // Nothing stays scheduled once the burst is over.
        EXPECT_FALSE(rig.monitor.trailingTickPending());
        EXPECT_EQ(rig.clock.scheduled(), 0u);
    }
}

TEST(DockFullscreenMonitor, TheFirstTickAfterStopAndStartReadsBoth)
{
    FullscreenMonitorRig rig;
    rig.start(2);
    rig.monitor.tick();
    rig.clock.advance(0.5);
    rig.monitor.tick(); // throttled: a trailing tick waits
    ASSERT_TRUE(rig.monitor.trailingTickPending());
    EXPECT_EQ(rig.windowReads, 1);

    rig.monitor.stop();
    EXPECT_FALSE(rig.monitor.running());
    EXPECT_FALSE(rig.monitor.trailingTickPending());
    EXPECT_TRUE(std::isinf(rig.monitor.lastWindowRead()) && rig.monitor.lastWindowRead() < 0);
    EXPECT_DOUBLE_EQ(rig.monitor.windowInterval(), 2); // kept
    // Neither the dropped trailing tick nor a tick while stopped reads.
    rig.clock.advance(5);
    rig.monitor.tick();
    EXPECT_EQ(rig.windowReads, 1);
    // Both space reads come from the two ticks before the stop.
    EXPECT_EQ(rig.spaceReads, 2);

    rig.start(2);
    rig.clock.advance(0.1);
    rig.monitor.tick();
    EXPECT_EQ(rig.spaceReads, 3);
    EXPECT_EQ(rig.windowReads, 2);
}

TEST(DockFullscreenMonitor, StartWhileRunningKeepsOneTrailingTickAndTakesTheNewCallbacks)
{
    FullscreenMonitorRig rig;
    rig.start(2);
    rig.monitor.tick();
    rig.clock.advance(0.3);
    rig.monitor.tick();
    ASSERT_TRUE(rig.monitor.trailingTickPending());
    ASSERT_EQ(rig.clock.scheduled(), 1u);

    int newSpaceReads = 0;
    int newWindowReads = 0;
    // Started twice in a row to show that repeated starts do not pile up trailing ticks.
    rig.monitor.start(
        0.4, [&] { return rig.clock.now; }, [&] { ++newSpaceReads; }, [&] { ++newWindowReads; });
    rig.monitor.start(
        0.4, [&] { return rig.clock.now; }, [&] { ++newSpaceReads; }, [&] { ++newWindowReads; });
    EXPECT_DOUBLE_EQ(rig.monitor.windowInterval(), 0.4);
    // Still the one trailing tick, and the read state is kept.
    EXPECT_EQ(rig.clock.scheduled(), 1u);
    EXPECT_TRUE(rig.monitor.trailingTickPending());

    rig.clock.advance(0.05);
    rig.monitor.tick(); // 0.35 s after the last read: still throttled
    EXPECT_EQ(newSpaceReads, 1);
    EXPECT_EQ(newWindowReads, 0);
    EXPECT_EQ(rig.clock.scheduled(), 1u);

    // The trailing tick was scheduled under the old callbacks, yet it has to call the new ones
    // when it fires.
    rig.clock.advance(5);
    EXPECT_EQ(newWindowReads, 1);
    EXPECT_EQ(rig.windowReads, 1); // the old callbacks were replaced
    EXPECT_FALSE(rig.monitor.trailingTickPending());
}

TEST(DockFullscreenMonitor, ADestroyedMonitorIgnoresItsTrailingTick)
{
    // The clock and the context outlive the monitor, so the scheduled tick still comes due after
    // the monitor is gone and must not touch it. The one window read counted at the end is from
    // the first tick.
    ScriptedDockClock clock;
    QObject context;
    int windowReads = 0;
    {
        DockFullscreenMonitor monitor(clock.scheduler(), &context);
        monitor.start(
            2, [&] { return clock.now; }, [] {}, [&] { ++windowReads; });
        monitor.tick();
        clock.advance(0.2);
        monitor.tick();
        ASSERT_EQ(clock.scheduled(), 1u);
    }
    clock.advance(5);
    EXPECT_EQ(windowReads, 1);
}

} // namespace
