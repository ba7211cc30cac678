/*
 * Tests how a pointer position on the screen and a host time become a point and a time in the
 * video. RecordingMotionGeometry maps the point, and RecordingMotionClock remembers the first
 * source time and the latest accepted pair of source and host times. RecordingMotionCaptureState
 * joins the two: willConsume() announces a frame, frameAccepted() with the same source time moves
 * the clock to it, and snapshot() answers for a given host time. After cancel() the state takes in
 * nothing more.
 */
#include "recorder/capture/RecordingMotionCaptureState.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

constexpr double captureNan = std::numeric_limits<double>::quiet_NaN();
constexpr double captureInfinity = std::numeric_limits<double>::infinity();

// The area does not start at (0, 0), so a mapping that forgot to subtract its origin would fail.
RecordingMotionGeometry wholeScreen()
{
    return RecordingMotionGeometry{QRectF(100, 50, 800, 600), QRectF(0, 0, 1, 1)};
}

} // namespace

TEST(RecordingMotionGeometry, ValidRectanglesHaveAFiniteOriginAndAPositiveSize)
{
    struct Case {
        QRectF rect;
        bool valid;
    };
    // A negative origin is fine, as on a screen left of or above the main one; only the size has
    // to be above zero.
    const std::vector<Case> cases{
        {QRectF(0, 0, 1, 1), true},
        {QRectF(-50, -20, 0.5, 0.25), true},
        {QRectF(0, 0, 0, 1), false},
        {QRectF(0, 0, 1, -1), false},
        {QRectF(captureNan, 0, 1, 1), false},
        {QRectF(0, captureInfinity, 1, 1), false},
        {QRectF(0, 0, captureInfinity, 1), false},
        {QRectF(0, 0, 1, captureNan), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height());
        EXPECT_EQ(RecordingMotionGeometry::valid(c.rect), c.valid);
    }
}

TEST(RecordingMotionGeometry, ScreenPointsBecomeVideoPointsFromTheBottom)
{
    // A window's 400 × 300 area letterboxed in the middle of the frame.
    const RecordingMotionGeometry boxed{QRectF(1000, 200, 400, 300), QRectF(0.1, 0.2, 0.8, 0.6)};
    struct Case {
        const char* name;
        RecordingMotionGeometry geometry;
        QPointF point;
        std::optional<QPointF> expected;
    };
    // Screen y grows downwards and video y upwards: at y 200 the point is (200 - 50) / 600 = 0.25
    // down, which gives 0.75. The area includes its left and top edges but not its right and
    // bottom ones. Content may pass the frame's edge by 0.001 but not by 0.002, and the result is
    // held inside the frame: nearly 1.001 comes out as 1.
    const std::vector<Case> cases{
        {"top-left corner", wholeScreen(), {100, 50}, QPointF(0, 1)},
        {"middle", wholeScreen(), {500, 350}, QPointF(0.5, 0.5)},
        {"a quarter down", wholeScreen(), {500, 200}, QPointF(0.5, 0.75)},
        {"right edge excluded", wholeScreen(), {900, 300}, std::nullopt},
        {"bottom edge excluded", wholeScreen(), {300, 650}, std::nullopt},
        {"just inside the bottom-right", wholeScreen(), {899.5, 649.5}, QPointF(799.5 / 800, 1 - 599.5 / 600)},
        {"left of the area", wholeScreen(), {99, 300}, std::nullopt},
        {"above the area", wholeScreen(), {300, 49}, std::nullopt},
        {"letterboxed middle", boxed, {1200, 350}, QPointF(0.5, 0.5)},
        {"letterboxed top-left", boxed, {1000, 200}, QPointF(0.1, 0.8)},
        {"point not finite", wholeScreen(), {captureNan, 300}, std::nullopt},
        {"content 1.001 wide is accepted", {QRectF(0, 0, 100, 100), QRectF(0, 0, 1.001, 1)}, {100 - 1e-9, 50},
         QPointF(1, 0.5)},
        {"content 1.002 wide is refused", {QRectF(0, 0, 100, 100), QRectF(0, 0, 1.002, 1)}, {50, 50}, std::nullopt},
        {"content 1.002 high is refused", {QRectF(0, 0, 100, 100), QRectF(0, 0.002, 1, 1)}, {50, 50}, std::nullopt},
        {"content left of the frame is refused", {QRectF(0, 0, 100, 100), QRectF(-0.01, 0, 1, 1)}, {50, 50}, std::nullopt},
        {"empty screen area", {QRectF(0, 0, 0, 100), QRectF(0, 0, 1, 1)}, {0, 50}, std::nullopt},
        {"empty content", {QRectF(0, 0, 100, 100), QRectF(0, 0, 0, 1)}, {50, 50}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QPointF> point = c.geometry.point(c.point);
        // Stops the case on a mismatch, so that expected is known to hold a value where it is read
        // below.
        ASSERT_EQ(point.has_value(), c.expected.has_value());
        if (point) {
            EXPECT_NEAR(point->x(), c.expected->x(), 1e-9);
            EXPECT_NEAR(point->y(), c.expected->y(), 1e-9);
        }
    }
}

TEST(RecordingMotionClock, AcceptsOnlyForwardFiniteTimes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> accepted; // source, host
        // In order: the first source time, then the latest accepted source time and host time.
        RecordingMotionClock expected;
    };
    // A pair is taken or refused as a whole. With 11 and 499 after 10 and 500 the source moved on,
    // but the host went back, so neither value changes.
    const std::vector<Case> cases{
        {"nothing yet", {}, {std::nullopt, 0, 0}},
        {"the first sets the origin", {{10, 500}}, {10.0, 10, 500}},
        {"later frames move it", {{10, 500}, {10.5, 500.5}}, {10.0, 10.5, 500.5}},
        {"a source going back is ignored", {{10, 500}, {9, 501}}, {10.0, 10, 500}},
        {"a host going back is ignored", {{10, 500}, {11, 499}}, {10.0, 10, 500}},
        {"equal times pass", {{10, 500}, {10, 500}}, {10.0, 10, 500}},
        {"not finite is ignored", {{captureNan, 500}, {10, captureInfinity}, {10, 500}}, {10.0, 10, 500}},
        // The first frame may start anywhere on either clock.
        {"a first frame before zero", {{-3, 2}}, {-3.0, -3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMotionClock clock;
        for (const auto& [source, host] : c.accepted)
            clock.accept(source, host);
        EXPECT_EQ(clock, c.expected);
    }
}

TEST(RecordingMotionCaptureState, FollowsTheFramesTheWriterAccepts)
{
    RecordingMotionCaptureState state;
    EXPECT_FALSE(state.snapshot(100).time) << "no video time before the first frame";
    EXPECT_TRUE(state.snapshot(100).active);

    const RecordingMotionGeometry first = wholeScreen();
    // The frame is only pending now. The clock must wait for the writer, which may still drop the
    // frame.
    state.willConsume(RecordingMotionFrame{5.0, 100.0, first});
    EXPECT_FALSE(state.snapshot(100.1).time) << "handed over, not yet accepted";
    state.frameAccepted(4.999);
    EXPECT_FALSE(state.snapshot(100.1).time) << "another frame than the pending one";
    state.frameAccepted(5.0);
    RecordingMotionCaptureState::Snapshot s = state.snapshot(100.25);
    ASSERT_TRUE(s.time);
    // Video time is the frame's source time from the origin plus the host time passed since it was
    // shown: (5.0 - 5.0) + (100.25 - 100.0) = 0.25.
    EXPECT_DOUBLE_EQ(*s.time, 0.25);
    EXPECT_EQ(s.geometry, first);
    // A host time earlier than the accepted frame's gives no time at all rather than one counted
    // backwards.
    EXPECT_FALSE(state.snapshot(99.9).time) << "before the latest frame was shown";
    EXPECT_FALSE(state.snapshot(captureNan).time);

    // A later frame carries the video time forward from its own.
    const RecordingMotionGeometry moved{QRectF(0, 0, 400, 300), QRectF(0, 0, 1, 1)};
    state.willConsume(RecordingMotionFrame{5.5, 100.6, moved});
    state.frameAccepted(5.5);
    s = state.snapshot(100.7);
    // Counted from the newer frame: (5.5 - 5.0) + (100.7 - 100.6) = 0.6, compared with a tolerance
    // because these decimals have no exact binary form.
    EXPECT_NEAR(*s.time, 0.6, 1e-12);
    EXPECT_EQ(s.geometry, moved);

    // A frame without geometry clears it at once, before the writer sees it;
    // a dropped one never moves the clock.
    state.willConsume(RecordingMotionFrame{6.0, 101.1, std::nullopt});
    // Geometry and clock change at different moments. The geometry is gone already, while the time
    // still counts from the frame at 5.5: 0.5 + (101.2 - 100.6) = 1.1.
    EXPECT_FALSE(state.snapshot(101.2).geometry);
    EXPECT_NEAR(*state.snapshot(101.2).time, 1.1, 1e-12);
    state.willConsume(std::nullopt);
    state.frameAccepted(6.0);
    EXPECT_NEAR(*state.snapshot(101.2).time, 1.1, 1e-12) << "nothing pending any more";
}

TEST(RecordingMotionCaptureState, CancelledStateIgnoresEverythingButKeepsTheClock)
{
    RecordingMotionCaptureState state;
    state.willConsume(RecordingMotionFrame{5.0, 100.0, wholeScreen()});
    state.frameAccepted(5.0);
    // Left pending on purpose, so that the cancel falls between a frame's announcement and its
    // acceptance.
    state.willConsume(RecordingMotionFrame{5.5, 100.5, wholeScreen()});
    state.cancel();
    state.frameAccepted(5.5);
    state.willConsume(RecordingMotionFrame{6.0, 101.0, wholeScreen()});
    state.frameAccepted(6.0);
    const RecordingMotionCaptureState::Snapshot s = state.snapshot(101.5);
    EXPECT_FALSE(s.active);
    EXPECT_FALSE(s.geometry);
    // Still the one frame accepted before the cancel. Had the pending frame got through, the last
    // two values would be 5.5 and 100.5.
    EXPECT_EQ(state.clock(), (RecordingMotionClock{5.0, 5.0, 100.0}));
}
