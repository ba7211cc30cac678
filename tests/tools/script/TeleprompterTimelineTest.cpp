/*
 * Steps a scrolling timeline through explicit times and checks its offset, elapsed time and
 * running state. The timeline reads no clock of its own: each call that depends on time is given
 * the current one, and movement is the gap since the last sample multiplied by the speed. A sample
 * exists only while it runs, and stopping clears it. Setting a maximum has to come before
 * starting, because a timeline without room does not run.
 */
#include "tools/script/TeleprompterTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

constexpr double timelineNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double timelineInfinity = std::numeric_limits<double>::infinity();

// Gives a timeline already running from time t. The speed is assigned directly and so is not
// clamped, unlike a speed given to setSpeed.
TeleprompterTimeline runningAt(double t, double maximum = 1000, double speed = 28)
{
    TeleprompterTimeline timeline;
    timeline.speed = speed;
    timeline.setMaximumOffset(maximum, t);
    timeline.start(t);
    return timeline;
}

} // namespace

TEST(TeleprompterTimelineTest, AdvancesByElapsedTimeAndStopsAtTheEnd)
{
    TeleprompterTimeline timeline = runningAt(10);
    ASSERT_TRUE(timeline.isRunning);
    timeline.advance(11);
    EXPECT_DOUBLE_EQ(timeline.offset, 28);
    EXPECT_DOUBLE_EQ(timeline.elapsed, 1);
    EXPECT_EQ(timeline.lastSample, 11.0);
    // Another 49 seconds would bring the offset to 1,400, but it stops at 1,000. Elapsed time
    // counts only the part spent moving, 1,000 / 28 or about 35.7 seconds, not the full 50.
    timeline.advance(60);
    EXPECT_DOUBLE_EQ(timeline.offset, 1000);
    EXPECT_NEAR(timeline.elapsed, 1000.0 / 28, 1e-9);
    EXPECT_FALSE(timeline.isRunning);
    EXPECT_FALSE(timeline.lastSample.has_value());
}

TEST(TeleprompterTimelineTest, ASpeedChangeKeepsTheDistanceAlreadyScrolled)
{
    TeleprompterTimeline timeline = runningAt(10);
    // The two seconds before the change are settled first at the old speed, 2 × 28 = 56. The third
    // second then adds 56 at the new one, giving 112.
    timeline.setSpeed(56, 12);
    EXPECT_DOUBLE_EQ(timeline.offset, 56);
    EXPECT_DOUBLE_EQ(timeline.speed, 56);
    timeline.advance(13);
    EXPECT_DOUBLE_EQ(timeline.offset, 112);
}

TEST(TeleprompterTimelineTest, SpeedsAreClamped)
{
    struct Row {
        double given;
        double expected;
    };
    // Finite speeds go to the nearest limit, 8 or 100. Infinities and NaN take the default of 28,
    // so infinity does not become 100.
    for (const Row row : {Row{3, 8}, Row{250, 100}, Row{8, 8}, Row{100, 100}, Row{40, 40}, Row{timelineNaN, 28}, Row{timelineInfinity, 28},
                          Row{-timelineInfinity, 28}}) {
        SCOPED_TRACE(row.given);
        TeleprompterTimeline timeline;
        timeline.setSpeed(row.given, 0);
        EXPECT_DOUBLE_EQ(timeline.speed, row.expected);
    }
}

TEST(TeleprompterTimelineTest, ALowerMaximumPullsTheOffsetBackAndStops)
{
    TeleprompterTimeline timeline = runningAt(0, 1000, 30);
    timeline.advance(2); // offset 60
    // The offset of 60 no longer fits and is pulled back to 40. That is the new end, so the
    // timeline stops as well.
    timeline.setMaximumOffset(40, 2);
    EXPECT_DOUBLE_EQ(timeline.offset, 40);
    EXPECT_DOUBLE_EQ(timeline.maximumOffset, 40);
    EXPECT_FALSE(timeline.isRunning);
    EXPECT_FALSE(timeline.lastSample.has_value());
}

TEST(TeleprompterTimelineTest, InvalidHeightsBecomeZero)
{
    for (const double height : {-5.0, timelineNaN, timelineInfinity}) {
        SCOPED_TRACE(height);
        TeleprompterTimeline timeline;
        timeline.setMaximumOffset(height, 0);
        EXPECT_DOUBLE_EQ(timeline.maximumOffset, 0);
    }
}

TEST(TeleprompterTimelineTest, StartNeedsRoomAndAFiniteTime)
{
    TeleprompterTimeline empty;
    empty.start(1);
    EXPECT_FALSE(empty.isRunning);

    TeleprompterTimeline timeline;
    timeline.setMaximumOffset(100, 0);
    // A time that is not finite could not serve as a first sample, so the call leaves the timeline
    // stopped and a later valid start still works.
    timeline.start(timelineNaN);
    EXPECT_FALSE(timeline.isRunning);
    timeline.start(5);
    EXPECT_TRUE(timeline.isRunning);
    // A second start keeps the first sample.
    timeline.start(7);
    EXPECT_EQ(timeline.lastSample, 5.0);
}

TEST(TeleprompterTimelineTest, PauseBeforeTheLastSampleStopsWithoutMoving)
{
    TeleprompterTimeline timeline = runningAt(10);
    timeline.advance(11);
    // The time lies before the last sample at 11. It must not move the text backwards, but the
    // pause still takes effect.
    timeline.pause(10.5);
    EXPECT_DOUBLE_EQ(timeline.offset, 28);
    EXPECT_FALSE(timeline.isRunning);
    EXPECT_FALSE(timeline.lastSample.has_value());
}

TEST(TeleprompterTimelineTest, PauseBringsThePositionUpToDate)
{
    TeleprompterTimeline timeline = runningAt(10);
    timeline.pause(12);
    EXPECT_DOUBLE_EQ(timeline.offset, 56);
    EXPECT_DOUBLE_EQ(timeline.elapsed, 2);
    EXPECT_FALSE(timeline.isRunning);
    // Stopped: time passing moves nothing.
    timeline.advance(20);
    EXPECT_DOUBLE_EQ(timeline.offset, 56);
}

TEST(TeleprompterTimelineTest, NonFiniteAndEarlierTimesAreIgnored)
{
    TeleprompterTimeline timeline = runningAt(10);
    timeline.advance(timelineNaN);
    timeline.advance(9);
    EXPECT_DOUBLE_EQ(timeline.offset, 0);
    EXPECT_TRUE(timeline.isRunning);
    // The sample stays at 10, so the next valid time is measured from there and no movement is
    // lost or counted twice.
    EXPECT_EQ(timeline.lastSample, 10.0);
}

TEST(TeleprompterTimelineTest, ResetKeepsMaximumAndSpeed)
{
    TeleprompterTimeline timeline = runningAt(0, 500, 40);
    // Two seconds at 40 move the offset to 80, so the reset has something to undo.
    timeline.advance(2);
    timeline.reset();
    TeleprompterTimeline expected;
    expected.maximumOffset = 500;
    expected.speed = 40;
    EXPECT_EQ(timeline, expected);
}
