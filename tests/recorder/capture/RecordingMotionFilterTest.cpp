#include "recorder/capture/RecordingMotionFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

constexpr double tickSeconds = 0.05;

struct Reading {
    std::optional<QPointF> point;
    bool pressed = false;
    bool clicked = false;
};

// Feeds one reading per tick from `from` up to `to` (both included) and
// answers the camera samples, by tick time.
std::vector<RecordingMotionSample> feed(RecordingMotionFilter& filter, const RecordingMotionOptions& options,
                                        double from, double to, const std::function<Reading(double)>& reading)
{
    std::vector<RecordingMotionSample> out;
    for (int i = static_cast<int>(std::lround(from / tickSeconds)); i <= std::lround(to / tickSeconds); ++i) {
        const double t = i * tickSeconds;
        const Reading r = reading(t);
        out.push_back(filter.sample(t, r.point, r.pressed, r.clicked, options));
    }
    return out;
}

double distanceFrom(const RecordingMotionSample& s, double x, double y)
{
    return std::hypot(s.x - x, s.y - y);
}

const RecordingMotionOptions autoZoomOnly{false, true, false};
const RecordingMotionOptions followOnly{true, false, false};
const RecordingMotionOptions followAndZoom{true, true, false};
const RecordingMotionOptions pointerOnly{false, false, true};

} // namespace

TEST(RecordingMotionFilter, ClickZoomsOntoTheSpotThenEasesBack)
{
    // Clicked at 0.05 s on (0.6, 0.4), the pointer still there afterwards.
    RecordingMotionFilter filter;
    const QPointF spot(0.6, 0.4);
    auto readings = [&](double t) { return Reading{spot, false, std::fabs(t - 0.05) < 1e-9}; };
    const auto in = feed(filter, autoZoomOnly, 0.05, 1.6, readings);
    // Zooming in (0.24 s) towards the spot while the click holds.
    EXPECT_GT(in.at(2).zoom, in.at(1).zoom);
    EXPECT_GT(in.back().zoom, 1.64);
    EXPECT_LE(in.back().zoom, 1.65);
    // Within the dead zone of the spot, where it stops moving.
    EXPECT_LT(distanceFrom(in.back(), 0.6, 0.4), 0.018);
    // From 1.6 s after the click (1.65 s) it eases out (0.42 s), centred.
    const auto out = feed(filter, autoZoomOnly, 1.65, 6.0, readings);
    EXPECT_LT(out.front().zoom, in.back().zoom);
    EXPECT_EQ(out.back().zoom, 1.0);
    EXPECT_EQ(out.back().x, 0.5);
    EXPECT_EQ(out.back().y, 0.5);
}

TEST(RecordingMotionFilter, WithoutFollowingAStrayPointerEndsTheZoomEarly)
{
    RecordingMotionFilter filter;
    // Clicked on (0.3, 0.3), then moved more than 0.22 away at 0.5 s.
    auto readings = [](double t) {
        const QPointF p = t < 0.5 ? QPointF(0.3, 0.3) : QPointF(0.6, 0.3);
        return Reading{p, false, std::fabs(t - 0.05) < 1e-9};
    };
    const auto samples = feed(filter, autoZoomOnly, 0.05, 3.0, readings);
    const RecordingMotionSample& beforeStray = samples.at(8); // 0.45 s
    EXPECT_GT(beforeStray.zoom, 1.5);
    // Still well within the 1.6 s hold, yet easing out after the stray.
    EXPECT_LT(samples.at(20).zoom, samples.at(10).zoom); // 1.05 s against 0.55 s
    EXPECT_LT(samples.back().zoom, 1.01);
}

TEST(RecordingMotionFilter, FollowingAMovingPointerGivesAGentleZoom)
{
    RecordingMotionFilter filter;
    // 0.005 a tick to the right until 2 s, then still at 0.5.
    auto readings = [](double t) { return Reading{QPointF(std::min(0.3 + t * 0.1, 0.5), 0.5), false, false}; };
    const auto moving = feed(filter, followOnly, 0.05, 2.0, readings);
    EXPECT_NEAR(moving.back().zoom, 1.3, 0.005);
    EXPECT_LT(distanceFrom(moving.back(), 0.5, 0.5), 0.05); // close behind the pointer
    EXPECT_GT(moving.back().x, moving.at(20).x);
    // Still since 2 s: from 3.2 s the camera eases back to the whole frame.
    const auto resting = feed(filter, followOnly, 2.05, 3.15, readings);
    EXPECT_NEAR(resting.back().zoom, 1.3, 0.005);
    const auto back = feed(filter, followOnly, 3.2, 7.0, readings);
    EXPECT_LT(back.front().zoom, resting.back().zoom);
    EXPECT_EQ(back.back().zoom, 1.0);
    EXPECT_EQ(back.back().x, 0.5);
}

TEST(RecordingMotionFilter, ClickWithFollowingHoldsTheZoomWhileThePointerMoves)
{
    RecordingMotionFilter filter;
    // Clicked at 0.05 s, then moving steadily for 3 s.
    auto readings = [](double t) { return Reading{QPointF(0.3 + t * 0.1, 0.5), false, std::fabs(t - 0.05) < 1e-9}; };
    const auto samples = feed(filter, followAndZoom, 0.05, 3.0, readings);
    // Beyond the 1.6 s hold the movement keeps it at 1.65, not 1.3.
    EXPECT_GT(samples.back().zoom, 1.64);
}

TEST(RecordingMotionFilter, SmallMovesStayInTheDeadZone)
{
    RecordingMotionFilter filter;
    // Settle at zoom 1.3 on (0.5, 0.5), then jiggle by 0.01.
    feed(filter, followOnly, 0.05, 1.0, [](double t) {
        return Reading{QPointF(0.5 + (static_cast<int>(std::lround(t / tickSeconds)) % 2) * 0.004, 0.5), false, false};
    });
    const double settledX = filter.x;
    const auto jiggle = feed(filter, followOnly, 1.05, 1.5, [](double t) {
        return Reading{QPointF(0.5 + (static_cast<int>(std::lround(t / tickSeconds)) % 2) * 0.01, 0.5), false, false};
    });
    EXPECT_EQ(jiggle.back().x, std::clamp(settledX, 0.5 / jiggle.back().zoom, 1 - 0.5 / jiggle.back().zoom));
}

TEST(RecordingMotionFilter, WithoutFollowingOrZoomTheCameraStaysOnTheWholeFrame)
{
    RecordingMotionFilter filter;
    const auto samples = feed(filter, pointerOnly, 0.05, 2.0, [](double t) {
        return Reading{QPointF(0.2 + t * 0.3, 0.7), t > 1.0, std::fabs(t - 0.5) < 1e-9};
    });
    for (const RecordingMotionSample& s : samples) {
        ASSERT_EQ(s.x, 0.5);
        ASSERT_EQ(s.y, 0.5);
        ASSERT_EQ(s.zoom, 1.0);
    }
}

TEST(RecordingMotionFilter, PointerOutsideTheAreaEasesToTheWholeFrame)
{
    RecordingMotionFilter filter;
    auto readings = [](double t) {
        if (t > 1.0)
            return Reading{std::nullopt, false, false};
        return Reading{QPointF(0.2 + t * 0.2, 0.3), false, false};
    };
    feed(filter, followOnly, 0.05, 1.0, readings);
    EXPECT_GT(filter.zoom, 1.25);
    const auto gone = feed(filter, followOnly, 1.05, 5.0, readings);
    EXPECT_EQ(gone.back().zoom, 1.0);
    EXPECT_EQ(gone.back().x, 0.5);
    EXPECT_EQ(gone.back().y, 0.5);
    EXPECT_FALSE(filter.activityPoint);
    // Unusable points count as outside.
    for (const QPointF& p : {QPointF(1.01, 0.5), QPointF(0.5, -0.01), QPointF(std::nan(""), 0.5)}) {
        RecordingMotionFilter other;
        other.sample(0.05, p, false, true, autoZoomOnly);
        EXPECT_EQ(other.lastClick, RecordingMotionFilter::never);
        EXPECT_FALSE(other.activityPoint);
    }
}

TEST(RecordingMotionFilter, OutputCentreKeepsTheZoomedViewInsideTheFrame)
{
    RecordingMotionFilter filter;
    filter.x = 0.95;
    filter.y = 0.02;
    filter.zoom = 1.65;
    const RecordingMotionSample s = filter.sample(0.05, QPointF(0.95, 0.02), false, true, autoZoomOnly);
    EXPECT_EQ(s.zoom, 1.65);
    EXPECT_NEAR(s.x, 1 - 0.5 / 1.65, 1e-12); // 0.697
    EXPECT_NEAR(s.y, 0.5 / 1.65, 1e-12);     // 0.303
    EXPECT_NEAR(filter.x, 0.95, 1e-12) << "the stored centre is not clamped";
}

TEST(RecordingMotionFilter, ReadingsGoingBackChangeNothing)
{
    RecordingMotionFilter filter;
    feed(filter, followOnly, 0.05, 1.0, [](double t) { return Reading{QPointF(0.2 + t * 0.3, 0.6), false, false}; });
    const RecordingMotionFilter before = filter;
    const RecordingMotionSample s = filter.sample(0.5, QPointF(0.9, 0.9), true, true, followOnly);
    EXPECT_EQ(filter, before);
    EXPECT_EQ(s.time, 1.0);
    EXPECT_EQ(filter.sample(std::numeric_limits<double>::quiet_NaN(), QPointF(0.9, 0.9), true, true, followOnly).time, 1.0);
    EXPECT_EQ(filter, before);
}

TEST(RecordingMotionFilter, HeldButtonCountsAsAClickOnItsFirstReading)
{
    // A press seen only as a held button (its count missed) still zooms.
    RecordingMotionFilter filter;
    filter.sample(0.05, QPointF(0.4, 0.4), false, false, autoZoomOnly);
    filter.sample(0.10, QPointF(0.4, 0.4), true, false, autoZoomOnly);
    EXPECT_EQ(filter.lastClick, 0.10);
    EXPECT_EQ(filter.focus, QPointF(0.4, 0.4));
    // Held on: no new click.
    filter.sample(0.15, QPointF(0.4, 0.4), true, false, autoZoomOnly);
    EXPECT_EQ(filter.lastClick, 0.10);
}
