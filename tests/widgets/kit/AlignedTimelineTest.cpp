// The clock-aligned timeline the clock faces redraw from: ticks fall on
// whole multiples of the period, starting ticks at once, and nothing runs
// while the owner is not live.
#include "widgets/kit/AlignedTimeline.h"

#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(AlignedTimeline, TheNextBoundaryIsStrictlyAheadOnWholeMultiplesOfThePeriod)
{
    struct Case {
        qint64 now;
        qint64 period;
        qint64 expected;
    };
    const Case cases[] = {
        {0, 1000, 1000},          // on a boundary: the next one, never now
        {1, 1000, 999},
        {999, 1000, 1},
        {61'500, 60'000, 58'500}, // a minute readout turns with the minute
        {-1, 1000, 1},            // before the epoch the phase stays positive
        {-1500, 1000, 500},
        {12'345, 0, 1},           // a period of nothing is at least a millisecond
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " / " + std::to_string(c.period));
        EXPECT_EQ(AlignedTimeline::msecsToNextBoundary(c.now, c.period), c.expected);
    }
}

TEST(AlignedTimeline, StartingTicksAtOnceAndSchedulesTheNextBoundary)
{
    const QDateTime fixed(QDate(2026, 9, 26), QTime(8, 15, 30, 500), Qt::UTC);
    AlignedTimeline timeline;
    timeline.setClock([fixed] { return fixed; });
    QSignalSpy ticks(&timeline, &AlignedTimeline::ticked);

    timeline.setLive(true);
    EXPECT_FALSE(timeline.isRunning()) << "no period, no timeline";
    EXPECT_EQ(ticks.count(), 0);

    timeline.setPeriod(15);
    EXPECT_TRUE(timeline.isRunning()) << "a period while live starts it";
    ASSERT_EQ(ticks.count(), 1);
    EXPECT_EQ(ticks.takeFirst().at(0).toDateTime(), fixed);
    EXPECT_EQ(timeline.scheduledTick(), QDateTime(QDate(2026, 9, 26), QTime(8, 15, 45), Qt::UTC));

    // Live again while running: no extra tick, the same boundary.
    timeline.setLive(true);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(timeline.scheduledTick(), QDateTime(QDate(2026, 9, 26), QTime(8, 15, 45), Qt::UTC));

    // A new period while running moves the boundary without a tick.
    timeline.setPeriod(60);
    EXPECT_TRUE(timeline.isRunning());
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(timeline.scheduledTick(), QDateTime(QDate(2026, 9, 26), QTime(8, 16), Qt::UTC));

    timeline.setLive(false);
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_FALSE(timeline.scheduledTick().isValid());
    timeline.setPeriod(1);
    EXPECT_FALSE(timeline.isRunning()) << "a period change does not start a paused timeline";
    EXPECT_EQ(ticks.count(), 0);

    timeline.setLive(true);
    EXPECT_EQ(ticks.count(), 1) << "live again: the current moment at once";
    timeline.setPeriod(0);
    EXPECT_FALSE(timeline.isRunning());
}

TEST(AlignedTimeline, ItKeepsTickingWhileLiveAndAReceiverCanStopIt)
{
    AlignedTimeline timeline;
    timeline.setPeriod(1);
    int ticks = 0;
    QObject::connect(&timeline, &AlignedTimeline::ticked, &timeline, [&] {
        // The second tick comes from the timer; its receiver goes off screen.
        if (++ticks == 2)
            timeline.setLive(false);
    });
    timeline.setLive(true);
    ASSERT_EQ(ticks, 1);
    ASSERT_TRUE(waitUntil([&] { return ticks == 2; }, 5000)) << "no tick from the timer";
    EXPECT_FALSE(timeline.isRunning()) << "stopped from its own tick, it stays stopped";
    EXPECT_FALSE(timeline.scheduledTick().isValid());
}
