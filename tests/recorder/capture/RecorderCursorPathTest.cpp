#include "recorder/capture/RecorderCursorPath.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

RecorderCursorSample pathSample(double time, double x, double y, bool visible = true, bool clicked = false)
{
    return RecorderCursorSample{time, x, y, visible, false, clicked};
}

void expectPoint(const std::optional<QPointF>& actual, std::optional<QPointF> expected)
{
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_NEAR(actual->x(), expected->x(), 1e-9);
        EXPECT_NEAR(actual->y(), expected->y(), 1e-9);
    }
}

} // namespace

TEST(RecorderCursorPath, PositionInterpolatesBetweenVisibleSamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<RecorderCursorSample> samples{
        pathSample(1.0, 0.2, 0.4),
        pathSample(2.0, 0.6, 0.8),
        pathSample(3.0, 0.9, 0.1, false),
        pathSample(4.0, 0.3, 0.3),
    };
    struct Case {
        double t;
        std::optional<QPointF> expected;
    };
    const std::vector<Case> cases{
        {0.5, std::nullopt},              // before the first sample
        {1.0, QPointF(0.2, 0.4)},         // at a sample: that sample
        {1.25, QPointF(0.3, 0.5)},        // a quarter of the way
        {2.0, QPointF(0.6, 0.8)},         // next one hidden: held
        {2.999, QPointF(0.6, 0.8)},       // held until the hidden one's time
        {3.0, std::nullopt},              // outside the captured area
        {3.5, std::nullopt},
        {4.0, QPointF(0.3, 0.3)},
        {100.0, QPointF(0.3, 0.3)},       // holds still after the last sample
        {nan, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        expectPoint(RecorderCursorPath::position(samples, c.t), c.expected);
    }
    expectPoint(RecorderCursorPath::position({}, 1.0), std::nullopt);
}

TEST(RecorderCursorPath, SamplesAtOneTimeDoNotDivideByZero)
{
    // The later of two equal times is the one found; the gap to the next
    // counts as at least 0.0001 seconds.
    const std::vector<RecorderCursorSample> samples{
        pathSample(1.0, 0.2, 0.2),
        pathSample(1.0, 0.4, 0.4),
        pathSample(1.00005, 0.6, 0.6),
    };
    expectPoint(RecorderCursorPath::position(samples, 1.0), QPointF(0.4, 0.4));
    // f = 0.00005 / 0.0001 = 0.5 of the way from 0.4 to 0.6.
    expectPoint(RecorderCursorPath::position(samples, 1.000025), QPointF(0.45, 0.45));
}

TEST(RecorderCursorPath, SmoothedAveragesOverTheWindow)
{
    // x rises by 0.1 a second from 0 at time 0; y stays 0.5.
    std::vector<RecorderCursorSample> ramp;
    for (int i = 0; i <= 100; ++i)
        ramp.push_back(pathSample(i * 0.1, i * 0.01, 0.5));
    struct Case {
        const char* name;
        double t;
        double smoothing;
        std::optional<QPointF> expected;
    };
    const std::vector<Case> cases{
        {"no smoothing is the exact position", 2.0, 0.0, QPointF(0.2, 0.5)},
        {"negative smoothing is exact", 2.0, -1.0, QPointF(0.2, 0.5)},
        {"not finite is exact", 2.0, std::numeric_limits<double>::quiet_NaN(), QPointF(0.2, 0.5)},
        {"window under a millisecond is exact", 2.0, 0.005, QPointF(0.2, 0.5)},
        // On a straight ramp a symmetric average is the middle.
        {"symmetric on a ramp", 2.0, 1.0, QPointF(0.2, 0.5)},
        {"more than one counts as one", 2.0, 3.0, QPointF(0.2, 0.5)},
        // Near the start the backward taps sit at time 0 (x 0): with w =
        // 0.18 the forward taps are 0.045 apart at x = 0.0045 i. Sum =
        // 4·0.0045 + 3·0.009 + 2·0.0135 + 1·0.018 = 0.09 over weight 25.
        {"backward taps clamp at zero", 0.0, 1.0, QPointF(0.09 / 25.0, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(RecorderCursorPath::smoothed(ramp, c.t, c.smoothing), c.expected);
    }
}

TEST(RecorderCursorPath, SmoothedLeavesOutTapsWhereThePointerWasAbsent)
{
    // Visible at 0.3 from time 1, absent before: at 1.0 with w = 0.18 the
    // backward taps find nothing and the forward ones the same point.
    const std::vector<RecorderCursorSample> samples{
        pathSample(0.0, 0.9, 0.9, false),
        pathSample(1.0, 0.3, 0.3),
    };
    expectPoint(RecorderCursorPath::smoothed(samples, 1.0, 1.0), QPointF(0.3, 0.3));
    expectPoint(RecorderCursorPath::smoothed(samples, 0.5, 1.0), std::nullopt);

    // A rise from 0.2 at time 0 to 0.8 at time 1, then still, seen at 1.09
    // with w = 0.18: taps 0.045 apart, the backward ones at 1.045, 1.0,
    // 0.955 (x 0.773) and 0.91 (x 0.746); all others see 0.8. (5·0.8 +
    // 4·1.6 + 3·1.6 + 2·1.573 + 1·1.546) / 25 = 0.79568.
    const std::vector<RecorderCursorSample> rise{pathSample(0.0, 0.2, 0.5), pathSample(1.0, 0.8, 0.5)};
    expectPoint(RecorderCursorPath::smoothed(rise, 1.09, 1.0), QPointF(0.79568, 0.5));
}

TEST(RecorderCursorPath, BounceDipsAndRecovers)
{
    struct Case {
        double elapsed;
        double expected;
    };
    const std::vector<Case> cases{
        {0.0, 1.0},
        {0.045, 0.88},  // halfway into the dip: 1 − 0.24 · 0.25 · 2
        {0.09, 0.76},   // the bottom of the dip
        {0.195, 0.99},  // halfway back: 0.76 + 0.24 · 0.875 + 0.04 · 0.5
        {0.3, 1.0},
        {0.31, 1.0},
        {-0.01, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(RecorderCursorPath::bounce(c.elapsed), c.expected, 1e-9);
    }
}

TEST(RecorderCursorPath, BounceScaleFollowsTheLatestVisibleClick)
{
    struct Case {
        const char* name;
        std::vector<RecorderCursorSample> samples;
        double t;
        double expected;
    };
    const std::vector<Case> cases{
        {"no samples", {}, 1.0, 1.0},
        {"a click 90 ms ago", {pathSample(1.0, 0.5, 0.5, true, true), pathSample(1.05, 0.5, 0.5)}, 1.09, 0.76},
        {"a click 0.31 s ago", {pathSample(1.0, 0.5, 0.5, true, true), pathSample(1.2, 0.5, 0.5)}, 1.31, 1.0},
        {"a hidden click is passed over for an earlier visible one",
         {pathSample(1.0, 0.5, 0.5, true, true), pathSample(1.05, 0.5, 0.5, false, true)}, 1.09, 0.76},
        {"a hidden click alone gives none", {pathSample(1.0, 0.5, 0.5, false, true)}, 1.09, 1.0},
        {"a click still ahead counts not", {pathSample(2.0, 0.5, 0.5, true, true)}, 1.9, 1.0},
        {"the latest click wins",
         {pathSample(1.0, 0.5, 0.5, true, true), pathSample(1.045, 0.5, 0.5, true, true)}, 1.09, 0.88},
        {"time not finite", {pathSample(1.0, 0.5, 0.5, true, true)}, std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(RecorderCursorPath::bounceScale(c.samples, c.t), c.expected, 1e-9);
    }
}
