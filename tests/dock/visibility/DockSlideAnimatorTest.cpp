/*
 * Checks the slide in two layers: first the curve as plain arithmetic on DockSlide, then
 * DockSlideAnimator moving a real frameless widget along it. A scripted clock supplies both the
 * time and the frame scheduling, so the panel stays put until a test advances the clock. The
 * animator tests place the panel, call move with a target and a duration, advance the clock and
 * read the geometry back. They also pin down what a second move does to a slide under way: keep
 * it, turn it round or bend it to the new target.
 */
#include "dock/visibility/DockSlideAnimator.h"

#include "dock/visibility/DockVisibilityScript.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

TEST(DockSlideTest, FollowsTheHermiteCurveAndStopsAtItsEnds)
{
    DockSlide slide;
    slide.from = QRectF(100, 700, 400, 60);
    slide.to = QRectF(100, 604, 400, 60);
    slide.start = 10;
    slide.duration = 0.2;
    struct Case {
        double t;
        double y;
    };
    // Without velocities y = from + d * (3u^2 - 2u^3), d = -96.
    const std::vector<Case> cases{
        {9.0, 700}, {10.0, 700}, {10.05, 700 - 96 * (3 * 0.0625 - 2 * 0.015625)}, {10.1, 652},
        {10.15, 700 - 96 * (3 * 0.5625 - 2 * 0.421875)}, {10.2, 604}, {11.0, 604},
    };
    // With u = (t - 10) / 0.2, t = 10.05 gives u = 0.25, so the factor is 0.1875 - 0.03125 =
    // 0.15625 and y = 700 - 96 * 0.15625 = 685. The times 9.0 and 11.0 lie outside the slide and
    // must rest on the end frames instead of following the cubic further.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const QRectF frame = slide.frame(c.t);
        EXPECT_NEAR(frame.y(), c.y, 1e-9);
        EXPECT_DOUBLE_EQ(frame.x(), 100);
        EXPECT_DOUBLE_EQ(frame.width(), 400);
    }
    // Velocity: d/D * (6u - 6u^2), peaks mid-way, zero at both ends.
    EXPECT_NEAR(slide.velocity(10.1)[1], -96 / 0.2 * 1.5, 1e-9);
    EXPECT_NEAR(slide.velocity(10.0)[1], 0, 1e-9);
    EXPECT_NEAR(slide.velocity(10.2)[1], 0, 1e-9);
    EXPECT_DOUBLE_EQ(slide.velocity(10.1)[0], 0);
}

TEST(DockSlideTest, LaneWithoutChangeTakesTheEndValueAndHugeVelocitiesNeverOvershoot)
{
    DockSlide slide;
    slide.from = QRectF(0, 0, 100, 50);
    slide.to = QRectF(0.00005, 100, 100, 50);
    slide.start = 0;
    slide.duration = 1;
    // The way is 100 pixels in 1 s, so 10000 is a hundred times the average speed. Taken as it is,
    // a Hermite curve with such end velocities would run far past 100 and come back, hence the
    // checks on both the order of the samples and the upper bound.
    slide.initialVelocity = DockSlideVelocity{0, 10000, 0, 0};
    slide.finalVelocity = DockSlideVelocity{0, 10000, 0, 0};
    double previous = 0;
    for (int i = 1; i < 100; ++i) {
        const QRectF frame = slide.frame(i / 100.0);
        EXPECT_DOUBLE_EQ(frame.x(), 0.00005); // a change of 0.0001 or less shows the end value
        EXPECT_GE(frame.y(), previous - 1e-9);
        EXPECT_LE(frame.y(), 100 + 1e-9);
        previous = frame.y();
    }
    // A velocity against the direction of travel counts as none.
    slide.initialVelocity = DockSlideVelocity{0, -500, 0, 0};
    slide.finalVelocity.reset();
    // The copy lacks the initial velocity and is otherwise equal, so matching frames prove that
    // -500 had no influence.
    DockSlide plain = slide;
    plain.initialVelocity.reset();
    EXPECT_DOUBLE_EQ(slide.frame(0.3).y(), plain.frame(0.3).y());
}

class DockSlideAnimatorTest : public ::testing::Test {
protected:
    ScriptedDockClock clock;
    std::unique_ptr<QWidget> panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    // Declared last, so it is destroyed first, while the clock its lambda reads and the panel it
    // moves still exist.
    DockSlideAnimator animator{[this] { return clock.now; }, clock.scheduler()};
};

TEST_F(DockSlideAnimatorTest, ZeroDurationOrNoChangeMovesAtOnceAndCompletesSynchronously)
{
    panel->setGeometry(10, 20, 300, 60);
    int completions = 0;
    animator.move(panel.get(), QRectF(10, 100, 300, 60), 0, true, false, [&] { ++completions; });
    EXPECT_EQ(panel->geometry(), QRect(10, 100, 300, 60));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(animator.isSliding());

    // The duration is not zero now, but the panel already stands on the target, so the completion
    // again runs inside the call.
    animator.move(panel.get(), QRectF(10, 100, 300, 60), 0.3, true, false, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(animator.isSliding());
}

TEST_F(DockSlideAnimatorTest, SlidesFrameByFrameAndCompletesOnceAtTheEnd)
{
    panel->setGeometry(0, 700, 400, 60);
    int completions = 0;
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.2, true, false, [&] { ++completions; });
    ASSERT_TRUE(animator.isSliding());
    EXPECT_EQ(panel->geometry().y(), 700); // nothing moves before the first frame

    clock.advance(0.1);
    // Half of 0.2 s is u = 0.5, where the curve is half way: 700 - 50 = 650. The tolerance covers
    // frames that miss the exact midpoint and geometry in whole pixels.
    EXPECT_NEAR(panel->geometry().y(), 650, 2);
    EXPECT_EQ(completions, 0);
    clock.advance(0.09);
    EXPECT_EQ(completions, 0);
    // The frame at or after the end sets the target and completes.
    clock.advance(1.0 / 30.0);
    EXPECT_EQ(panel->geometry().y(), 600);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(animator.isSliding());
    clock.advance(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(DockSlideAnimatorTest, TheSameTargetAgainKeepsTheSlideAndOnlyTheLastCompletionRuns)
{
    panel->setGeometry(0, 700, 400, 60);
    int first = 0;
    int second = 0;
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.2, true, false, [&] { ++first; });
    clock.advance(0.05);
    // A copy, because the second move may change the slide that the animator holds.
    const DockSlide running = *animator.slide();
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.2, true, false, [&] { ++second; });
    // An equal start shows that the repeated request did not begin the slide afresh. It replaced
    // the completion, which is why first stays 0.
    EXPECT_EQ(animator.slide()->start, running.start);
    clock.advance(0.2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(DockSlideAnimatorTest, AReversalCarriesNoVelocityAndTakesTheRemainingFraction)
{
    panel->setGeometry(0, 600, 400, 60);
    animator.move(panel.get(), QRectF(0, 704, 400, 60), 0.22, false, false, nullptr); // hide
    clock.advance(0.11);
    const double travelled = panel->geometry().y() - 600;
    ASSERT_GT(travelled, 10);
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.22, true, false, nullptr); // reveal again
    ASSERT_TRUE(animator.slide());
    EXPECT_FALSE(animator.slide()->initialVelocity);
    EXPECT_FALSE(animator.slide()->finalVelocity);
    // Half the time gives half the way, about 52 of 104 pixels, so turning back takes about 0.22 *
    // 0.5 = 0.11 s. The tolerance is the time worth one pixel.
    EXPECT_NEAR(animator.slide()->duration, 0.22 * (travelled / 104.0), 0.22 / 104.0); // whole pixels read

    // Turned round just after the start: at least 15 % of the time.
    animator.stop();
    panel->setGeometry(0, 600, 400, 60);
    animator.move(panel.get(), QRectF(0, 704, 400, 60), 0.2, false, false, nullptr);
    // At u = 1/12 the curve has covered about 2 % of the way, which alone would give a slide of
    // some 0.004 s; the floor makes it 0.2 * 0.15 = 0.03 s.
    clock.advance(1.0 / 60.0);
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.2, true, false, nullptr);
    ASSERT_TRUE(animator.slide());
    EXPECT_NEAR(animator.slide()->duration, 0.2 * 0.15, 1e-9);
}

TEST_F(DockSlideAnimatorTest, RetargetingInTheSameDirectionKeepsTheMotionAndTheRemainingTime)
{
    panel->setGeometry(0, 700, 400, 60);
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.2, true, false, nullptr);
    clock.advance(0.1);
    const DockSlide before = *animator.slide();
    animator.move(panel.get(), QRectF(0, 580, 400, 60), 0.2, true, false, nullptr);
    ASSERT_TRUE(animator.slide());
    const DockSlide& after = *animator.slide();
    ASSERT_TRUE(after.initialVelocity);
    // Half way through 100 pixels in 0.2 s the panel moves at -100 / 0.2 * 1.5 = -750 pixels per
    // second. The new slide must start with that speed, or the motion would visibly jerk.
    EXPECT_NEAR((*after.initialVelocity)[1], before.velocity(clock.now)[1], 1e-9);
    EXPECT_LE(after.duration, 0.1 + 1e-9);
    EXPECT_GE(after.duration, 1.0 / 120.0);
}

TEST_F(DockSlideAnimatorTest, ResizeInPlaceTakesTheLongerDurationAndImmediateResizeSlidesOnlyHeight)
{
    panel->setGeometry(0, 600, 400, 60);
    animator.move(panel.get(), QRectF(0, 600, 500, 60), 0.11, true, false, nullptr);
    ASSERT_TRUE(animator.slide());
    // A shown dock resizing in place always takes 0.38 s.
    EXPECT_DOUBLE_EQ(animator.slide()->duration, 0.38);

    animator.stop();
    panel->setGeometry(0, 600, 400, 60);
    animator.move(panel.get(), QRectF(50, 500, 500, 60), 0.2, true, true, nullptr);
    // The last flag sets x and size inside the call; y stays at 600 and is left to the slide.
    EXPECT_EQ(panel->geometry(), QRect(50, 600, 500, 60)); // size and x at once
    clock.advance(0.25);
    EXPECT_EQ(panel->geometry(), QRect(50, 500, 500, 60));
}

TEST_F(DockSlideAnimatorTest, APanelReleasedMidSlideStopsWithoutCompletion)
{
    panel->setGeometry(0, 700, 400, 60);
    int completions = 0;
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.2, true, false, [&] { ++completions; });
    clock.advance(0.05);
    panel.reset();
    // The fixture owns the panel, not the animator. The frames due after its destruction must find
    // it gone and drop the slide without reporting an arrival.
    clock.advance(0.3);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(animator.isSliding());
}

TEST_F(DockSlideAnimatorTest, StopCancelsWithoutCallingTheCompletion)
{
    panel->setGeometry(0, 700, 400, 60);
    int completions = 0;
    animator.move(panel.get(), QRectF(0, 600, 400, 60), 0.2, true, false, [&] { ++completions; });
    const int generation = animator.generation();
    animator.stop();
    EXPECT_GT(animator.generation(), generation);
    clock.advance(0.5);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(animator.target());
}

} // namespace
