/*
 * Checks how the service turns a set of widget kinds and the power mode into a sampling interval,
 * and when a call to start counts as a restart. It needs no host figures, because the results are
 * read from kinds, interval and restartCount alone. Start filters the kinds first and then
 * compares the outcome with the running state.
 */
#include "dock/model/SystemMetricsService.h"

#include "platform/AppNotifications.h"

#include <gtest/gtest.h>

using namespace pierlane;
using K = WidgetKind;

TEST(SystemMetricsService, KeepsOnlyTheMetricKinds)
{
    AppNotifications notifications;
    SystemMetricsService metrics(notifications);
    metrics.start({K::clock, K::cpu, K::weather, K::storage, K::github});
    EXPECT_EQ(metrics.kinds(), (QSet<WidgetKind>{K::cpu, K::storage}));
    // Processor at 3 seconds beats storage at 60, since the shortest interval wins.
    EXPECT_EQ(metrics.interval(), 3);
    EXPECT_TRUE(metrics.isRunning());
    EXPECT_EQ(metrics.restartCount(), 1);

    // Other kinds coming and going change nothing.
    metrics.start({K::cpu, K::storage, K::music});
    EXPECT_EQ(metrics.restartCount(), 1);

    metrics.start({K::clock, K::weather});
    EXPECT_TRUE(metrics.kinds().isEmpty());
    EXPECT_EQ(metrics.interval(), 0);
    EXPECT_FALSE(metrics.isRunning());
    // Losing the last metric kind stops the service and is not counted as a restart.
    EXPECT_EQ(metrics.restartCount(), 1);
}

TEST(SystemMetricsService, RestartsWhenTheIntervalChanges)
{
    AppNotifications notifications;
    SystemMetricsService metrics(notifications);
    bool lowPower = false;
    // The hook reads the local variable by reference, so flipping it takes effect at the next
    // start.
    metrics.lowPowerMode = [&] { return lowPower; };

    metrics.start({K::memory});
    EXPECT_EQ(metrics.interval(), 8);
    lowPower = true;
    metrics.start({K::memory});
    EXPECT_EQ(metrics.interval(), 15);
    EXPECT_EQ(metrics.restartCount(), 2);
    metrics.start({K::memory});
    EXPECT_EQ(metrics.restartCount(), 2);

    metrics.stop();
    EXPECT_TRUE(metrics.kinds().isEmpty());
    EXPECT_EQ(metrics.interval(), 0);
    metrics.start({K::memory});
    // The stop cleared the kinds, so the same demand is new again and counts.
    EXPECT_EQ(metrics.restartCount(), 3);
}

TEST(SystemMetricsService, TheFastestFigurePicksTheInterval)
{
    struct Case {
        QSet<WidgetKind> kinds;
        double normal;
        double lowPower;
    };
    const std::vector<Case> cases{
        {{K::cpu}, 3, 6},
        {{K::cpu, K::memory, K::battery, K::storage}, 3, 6},
        {{K::memory}, 8, 15},
        {{K::memory, K::storage}, 8, 15},
        {{K::storage}, 60, 60},
        {{K::storage, K::battery}, 60, 60},
        {{K::battery}, 0, 0},
        {{}, 0, 0},
    };
    // The battery never shortens an interval, and alone it gives 0, the same as an empty set.
    for (const Case& c : cases) {
        EXPECT_EQ(SystemMetricsService::samplingInterval(c.kinds, false), c.normal);
        EXPECT_EQ(SystemMetricsService::samplingInterval(c.kinds, true), c.lowPower);
    }
}
