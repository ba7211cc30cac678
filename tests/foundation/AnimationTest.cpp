/*
 * Checks the curve maths by calculation and the Animator by running it. The curve tests evaluate
 * springs, ease-out and keyframe tracks at chosen times and compare them with closed forms, finite
 * differences or Qt's own Bezier curve. The Animator tests start a motion and, where it has to
 * run, wait with waitUntil until a condition on the animator holds, then judge the values
 * collected from valueChanged. Those values are checked for order and bounds and not for exact
 * frames, because tick times differ from run to run.
 */
#include "foundation/Animation.h"
#include "support/TestEnvironment.h"

#include <QEasingCurve>
#include <QPointF>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

constexpr double pi = std::numbers::pi;

// The launch bounce of the dock's icons, for a given lift.
KeyframeTrack bounce(double lift)
{
    // Each pair is a target and the seconds taken to reach it from the one before, so the knots
    // fall at 0.24, 0.46, 0.62 and 0.80. The lift is negated: a lift of 10 visits -10, 0, -4.2 and
    // 0.
    return KeyframeTrack{0, {{-lift, 0.24}, {0, 0.22}, {-0.42 * lift, 0.16}, {0, 0.18}}};
}

} // namespace

// With unit mass the stiffness is (2π / response)² and the damping 4π · fraction / response. For
// {0.5, 1} the angular frequency is 4π, which gives 16π² and 8π.
TEST(Spring, StiffnessAndDampingFollowResponseAndFraction)
{
    struct Case {
        Spring spring;
        double stiffness;
        double damping;
    };
    const std::vector<Case> cases = {
        {{0.5, 1}, 16 * pi * pi, 8 * pi},
        {{1, 0.5}, 4 * pi * pi, 2 * pi},
        {{0.16, 1}, std::pow(2 * pi / 0.16, 2), 4 * pi / 0.16},
    };
    for (const Case& c : cases) {
        // The tolerance is relative because the expected stiffness runs from about 39 to about
        // 1542.
        EXPECT_NEAR(c.spring.stiffness(), c.stiffness, 1e-9 * c.stiffness);
        EXPECT_NEAR(c.spring.damping(), c.damping, 1e-9 * c.damping);
    }
}

TEST(Spring, StartsAtZeroAndSettlesAtOne)
{
    // Fraction 1 is critical damping, 0.825 and 0.4 oscillate, and 1.6 creeps, so each form of the
    // solution is evaluated.
    const std::vector<Spring> springs = {{0.16, 1}, {0.12, 1}, {0.55, 0.825}, {0.3, 0.4}, {0.4, 1.6}};
    for (const Spring& spring : springs) {
        SCOPED_TRACE(::testing::Message() << spring.response << " / " << spring.dampingFraction);
        EXPECT_DOUBLE_EQ(spring.value(0), 0);
        // A time before the start yields the start value; the curve is not extrapolated backwards.
        EXPECT_DOUBLE_EQ(spring.value(-1), 0);
        const double settle = spring.settleTime();
        // These two must stop the test: with a settle time of 0 or infinity the loop below would
        // run zero times and pass without checking anything.
        ASSERT_TRUE(std::isfinite(settle));
        ASSERT_GT(settle, 0);
        // Once settled it stays within the tolerance for good.
        for (double t = settle; t < 3 * settle; t += settle / 200)
            EXPECT_LE(std::abs(spring.value(t) - 1), 0.001 + 1e-12) << "t=" << t;
        EXPECT_NEAR(spring.value(50 * settle), 1, 1e-9);
    }
}

TEST(Spring, CriticallyDampedRisesMonotonicallyWithoutOvershootAndMatchesClosedForm)
{
    // The closed form depends only on omega · t, so the same shape is checked at four time scales.
    for (double response : {0.12, 0.16, 0.5, 2.0}) {
        const Spring spring{response, 1};
        const double omega = 2 * pi / response;
        double previous = spring.value(0);
        for (int i = 1; i <= 2000; ++i) {
            // 2000 steps cover four responses. At the end omega · t is 8π, where the distance left
            // is about 3e-10, so the rise is followed nearly to rest.
            const double t = i * 4 * response / 2000;
            const double v = spring.value(t);
            EXPECT_GE(v, previous) << "t=" << t;
            EXPECT_LE(v, 1.0);
            EXPECT_NEAR(v, 1 - std::exp(-omega * t) * (1 + omega * t), 1e-12);
            previous = v;
        }
        // The settle time of a non-oscillating spring is tight: just before it
        // the spring is still outside the tolerance.
        const double settle = spring.settleTime();
        // The distance left is (1 + x) · e^-x with x = omega · t, and it reaches 0.001 at x ≈
        // 9.23. A response of 0.5 therefore settles after about 0.73 s.
        EXPECT_GT(1 - spring.value(settle * 0.99), 0.001);
        EXPECT_LE(1 - spring.value(settle), 0.001 + 1e-9);
    }
}

TEST(Spring, UnderdampedOvershootsAndOverdampedCreeps)
{
    const Spring bouncy{0.5, 0.3};
    double peak = 0;
    for (double t = 0; t < 2; t += 0.001)
        peak = std::max(peak, bouncy.value(t));
    // A fraction of 0.3 overshoots by e^(-0.3π / √0.91), about 0.37, so the true peak is near 1.37
    // at 0.26 s. The bound leaves room for that.
    EXPECT_GT(peak, 1.2);

    const Spring critical{0.5, 1};
    const Spring overdamped{0.5, 2};
    // Both springs share one response, so only the extra damping can hold the second one back.
    for (double t : {0.1, 0.3, 0.6})
        EXPECT_LT(overdamped.value(t), critical.value(t)) << t;
    EXPECT_GT(overdamped.settleTime(), critical.settleTime());
}

TEST(Spring, InitialConditionsAndVelocity)
{
    const std::vector<Spring> springs = {{0.3, 0.5}, {0.3, 1}, {0.3, 1.8}};
    for (const Spring& spring : springs) {
        SCOPED_TRACE(spring.dampingFraction);
        // The arguments are time, starting displacement and starting velocity. Here the spring
        // starts 7 below its rest point and already moves up at 3 per second.
        EXPECT_DOUBLE_EQ(spring.displacement(0, -7, 3), -7);
        EXPECT_NEAR(spring.velocity(0, -7, 3), 3, 1e-9);
        for (double t : {0.01, 0.1, 0.25, 0.7}) {
            constexpr double h = 1e-6;
            // A central difference of the displacement checks the velocity formula independently.
            // The smallest time, 0.01, keeps t - h above 0, clear of the start.
            const double numeric = (spring.displacement(t + h, -7, 3) - spring.displacement(t - h, -7, 3)) / (2 * h);
            EXPECT_NEAR(spring.velocity(t, -7, 3), numeric, 1e-4 * std::max(1.0, std::abs(numeric)));
        }
        // At rest and without velocity there is nothing to settle.
        EXPECT_EQ(spring.settleTime(0, 0), 0);
    }
    // Without damping the oscillation does not shrink, so there is no moment from which it stays
    // within the tolerance.
    EXPECT_TRUE(std::isinf(Spring{0.5, 0}.settleTime()));
}

TEST(EaseOut, EndPointsShapeAndAgreementWithQtBezier)
{
    // Progress outside 0 to 1 is clamped, and the ends are compared exactly, so no rounding
    // remainder is allowed there.
    EXPECT_EQ(easeOutProgress(0), 0);
    EXPECT_EQ(easeOutProgress(-0.5), 0);
    EXPECT_EQ(easeOutProgress(1), 1);
    EXPECT_EQ(easeOutProgress(1.5), 1);
    // The curve's midpoint parameter lands at x = 0.3425, y = 0.5.
    EXPECT_NEAR(easeOutProgress(0.3425), 0.5, 1e-9);
    // Starts with slope 1/0.58 and ends flat.
    EXPECT_NEAR(easeOutProgress(1e-4) / 1e-4, 1 / 0.58, 0.01);
    // Over the last thousandth a straight line would have slope 1; this curve has about 0.002.
    EXPECT_LT((1 - easeOutProgress(0.999)) / 0.001, 0.05);

    QEasingCurve reference(QEasingCurve::BezierSpline);
    // Qt takes the two control points and the end point; the segment starts at (0, 0) by itself.
    // The wider tolerance below lets the two solvers differ slightly.
    reference.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    double previous = 0;
    for (int i = 1; i < 100; ++i) {
        const double x = i / 100.0;
        const double y = easeOutProgress(x);
        EXPECT_GT(y, x) << "ease-out runs ahead of linear at " << x;
        EXPECT_GT(y, previous);
        EXPECT_NEAR(y, reference.valueForProgress(x), 2e-3) << x;
        previous = y;
    }

    const EaseOut ease{0.28};
    EXPECT_EQ(ease.value(-0.1), 0);
    // EaseOut divides the time by its duration: 0.14 of 0.28 seconds is progress 0.5.
    EXPECT_NEAR(ease.value(0.14), easeOutProgress(0.5), 1e-12);
    EXPECT_EQ(ease.value(0.28), 1);
    EXPECT_EQ(ease.value(5), 1);
}

TEST(KeyframeTrack, BounceHitsEveryTargetAtItsTime)
{
    for (double lift : {6.0, 9.0, 12.0}) {
        SCOPED_TRACE(lift);
        const KeyframeTrack track = bounce(lift);
        EXPECT_NEAR(track.duration(), 0.80, 1e-12);
        struct Point {
            double t;
            double value;
        };
        // The times are running sums of the keyframe durations: 0.24, then 0.24 + 0.22 = 0.46, and
        // so on. The point at 2 s shows that the last target is held after the end.
        for (const Point& p : std::vector<Point>{{0, 0}, {0.24, -lift}, {0.46, 0}, {0.62, -0.42 * lift}, {0.80, 0}, {2, 0}})
            EXPECT_NEAR(track.value(p.t), p.value, 1e-9) << "t=" << p.t;

        // The first keyframe is a true peak: velocity 0 between two zeros.
        EXPECT_GT(track.value(0.23), -lift);
        EXPECT_GT(track.value(0.25), -lift);
        EXPECT_LT(track.value(0.12), 0);
        // Continuous at every knot.
        for (double knot : {0.24, 0.46, 0.62})
            EXPECT_NEAR(track.value(knot - 1e-7), track.value(knot + 1e-7), 1e-4 * lift);
        // Starts and ends at rest.
        EXPECT_NEAR(track.value(1e-4) / 1e-4, 0, 0.01 * lift);
        // The track ends at 0, so the value just before the end divided by the time left is the
        // slope there.
        EXPECT_NEAR(track.value(0.80 - 1e-4) / 1e-4, 0, 0.01 * lift);
        // Inner velocity from the neighbours (Catmull-Rom).
        constexpr double h = 1e-6;
        const double slope = (track.value(0.46 + h) - track.value(0.46 - h)) / (2 * h);
        // The neighbours of the knot at 0.46 are -lift at 0.24 and -0.42 · lift at 0.62. A lift of
        // 10 gives 5.8 / 0.38, about 15.3 per second.
        EXPECT_NEAR(slope, (-0.42 * lift + lift) / (0.62 - 0.24), 1e-3 * lift);
    }
}

TEST(KeyframeTrack, EdgeCases)
{
    EXPECT_EQ((KeyframeTrack{3, {}}).value(1), 3);
    EXPECT_EQ((KeyframeTrack{3, {}}).duration(), 0);
    // A keyframe of no duration jumps.
    const KeyframeTrack jump{0, {{5, 0}, {7, 1}}};
    // Time 0 still belongs to the initial value, even though the first keyframe takes no time; any
    // later moment is already past the jump to 5.
    EXPECT_EQ(jump.value(0), 0);
    EXPECT_NEAR(jump.value(1e-9), 5, 1e-6);
    EXPECT_EQ(jump.value(1), 7);
    // Initial value other than 0.
    const KeyframeTrack offset{2, {{4, 0.5}}};
    EXPECT_EQ(offset.value(0), 2);
    EXPECT_NEAR(offset.value(0.25), 3, 1e-12); // symmetric Hermite with zero end velocities
    EXPECT_EQ(offset.value(0.5), 4);
}

TEST(Animator, EaseOutAndCriticalSpringReachTheTargetMonotonically)
{
    const std::vector<AnimationCurve> curves = {EaseOut{0.12}, Spring{0.12, 1}};
    for (const AnimationCurve& curve : curves) {
        Animator animator(10);
        std::vector<double> values;
        QObject::connect(&animator, &Animator::valueChanged, [&values](double v) { values.push_back(v); });
        QSignalSpy finished(&animator, &Animator::finished);
        animator.animateTo(30, curve);
        EXPECT_TRUE(animator.isRunning());
        EXPECT_EQ(animator.target(), 30);
        ASSERT_TRUE(waitUntil([&] { return !animator.isRunning(); }));
        // The comparison is exact: the motion ends on the target itself and not on a curve value
        // that is merely within the settling tolerance.
        EXPECT_EQ(animator.value(), 30);
        EXPECT_EQ(finished.count(), 1);
        ASSERT_GE(values.size(), 2u);
        // The first value is left out of the comparison with the start, so it may still equal 10.
        for (size_t i = 1; i < values.size(); ++i) {
            EXPECT_GE(values[i], values[i - 1]);
            EXPECT_GT(values[i], 10);
            EXPECT_LE(values[i], 30);
        }
    }
}

TEST(Animator, ReduceMotionJumps)
{
    Animator animator(0);
    QSignalSpy changed(&animator, &Animator::valueChanged);
    animator.setReduceMotion(true);
    animator.animateTo(5, Spring{0.3, 1});
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(animator.value(), 5);
    EXPECT_EQ(changed.count(), 1);
    // The value is 5 at this point and the bounce ends at 0, so reading 0 shows that play went
    // straight to the last keyframe.
    animator.play(bounce(9));
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(animator.value(), 0);

    // Turning it on during a motion lands on the target at once.
    animator.setReduceMotion(false);
    // Two seconds is far longer than the next few lines take, so the motion cannot have ended by
    // itself before reduced motion is switched on.
    animator.animateTo(100, EaseOut{2});
    EXPECT_TRUE(animator.isRunning());
    animator.setReduceMotion(true);
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(animator.value(), 100);
}

TEST(Animator, RetargetContinuesFromTheCurrentValueAndVelocity)
{
    Animator animator(0);
    animator.animateTo(100, Spring{0.5, 1});
    // Past 20 of 100 the spring is clearly moving upwards, which gives the retarget a velocity to
    // carry over.
    ASSERT_TRUE(waitUntil([&] { return animator.value() > 20; }));
    const double before = animator.value();
    std::vector<double> values;
    QObject::connect(&animator, &Animator::valueChanged, [&values](double v) { values.push_back(v); });
    animator.animateTo(0, Spring{0.5, 1});
    EXPECT_EQ(animator.value(), before); // no jump when the target changes
    // Still moving up, it first goes on past where it was before turning back.
    ASSERT_TRUE(waitUntil([&] { return !animator.isRunning(); }));
    ASSERT_FALSE(values.empty());
    // Recording began just before the retarget, so the first value is the first one after it. A
    // spring restarted from rest would head for 0 at once and give a smaller value.
    EXPECT_GT(values.front(), before);
    double highest = before;
    for (double v : values)
        highest = std::max(highest, v);
    EXPECT_GT(highest, before);
    EXPECT_EQ(animator.value(), 0);

    // The same target again while moving keeps the motion.
    animator.animateTo(50, EaseOut{1});
    ASSERT_TRUE(waitUntil([&] { return animator.value() > 1; }));
    const double mid = animator.value();
    animator.animateTo(50, Spring{0.1, 1});
    EXPECT_TRUE(animator.isRunning());
    EXPECT_EQ(animator.value(), mid);
    // A jump in mid-motion stops it and moves the target too, so nothing pulls the value back
    // towards 50.
    animator.jumpTo(-3);
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(animator.value(), -3);
    EXPECT_EQ(animator.target(), -3);
}

TEST(Animator, PlaysKeyframesAndEndsOnTheLastTarget)
{
    Animator animator(0);
    std::vector<double> values;
    QObject::connect(&animator, &Animator::valueChanged, [&values](double v) { values.push_back(v); });
    animator.play(bounce(10));
    ASSERT_TRUE(waitUntil([&] { return !animator.isRunning(); }));
    EXPECT_EQ(animator.value(), 0);
    double lowest = 0;
    for (double v : values)
        lowest = std::min(lowest, v);
    // The peak at -10 is seen only if a tick falls at 0.24 s. The test therefore asks just for a
    // clear lift, while the bound below rules out going past the peak.
    EXPECT_LT(lowest, -5);
    EXPECT_GE(lowest, -10 - 1e-9);
}
