/*
 * Checks the spring that moves the notch's outline and the budget that counts late animation
 * ticks. A NotchMotion holds a frame and a velocity; each advance() moves both toward a target and
 * returns true once it has settled exactly there. The tests cover one step by numbers, unusable
 * times and responses, whole runs at several frame rates, and a change of target in mid-flight.
 * The budget is driven separately, by a sequence of requests and ticks, and needs no spring.
 */
#include "notch/NotchMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

constexpr double notchMotionNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double notchMotionInf = std::numeric_limits<double>::infinity();

// Both outlines are centred on x = 960 with their top at 0, so a motion between them changes only
// the width and the height.
const QRectF notchOpenFrame(744, 0, 432, 230);
const QRectF notchRestFrame(918, 0, 84, 28);

TEST(NotchMotion, OneStepOfTheCriticallyDampedSpring)
{
    // At rest 100 points wider than the target, centred on it.
    const QRectF target(900, 10, 200, 40);
    // Both centres are at x = 1000, so the width is the only component with a distance to cover.
    NotchMotion motion(QRectF(850, 10, 300, 40));
    EXPECT_FALSE(motion.advance(target, 1.0 / 60, 0.3));
    // With w = 2 pi / 0.3 = 20.94 and t = 1/60, w * t is 0.349. The distance left is 100 * (1 +
    // 0.349) * exp(-0.349) = 95.16, and the speed is -100 * w * w * t * exp(-0.349) = -515.7.
    EXPECT_NEAR(motion.frame.width() - target.width(), 95.16, 0.01);
    EXPECT_NEAR(motion.velocity[2], -515.7, 0.1);
    // The top centre stays where the target keeps it.
    EXPECT_DOUBLE_EQ(motion.frame.center().x(), target.center().x());
    EXPECT_DOUBLE_EQ(motion.frame.top(), target.top());
    EXPECT_DOUBLE_EQ(motion.velocity[0], 0);
    EXPECT_DOUBLE_EQ(motion.velocity[1], 0);
    EXPECT_DOUBLE_EQ(motion.frame.height(), 40);
}

TEST(NotchMotion, ComponentsAreCentreTopWidthHeight)
{
    const QRectF rect(10, 20, 100, 50);
    const std::array<double, 4> c = NotchMotion::components(rect);
    EXPECT_EQ(c, (std::array<double, 4>{60, 20, 100, 50}));
    EXPECT_EQ(NotchMotion::rect(c), rect);
    // A negative size is limited to 0; the origin uses the value before.
    EXPECT_EQ(NotchMotion::rect({60, 20, -10, -5}), QRectF(65, 20, 0, 0));
}

// `name` becomes the end of the test's name, so it has to be unique and made of letters and
// digits.
struct NotchElapsedCase {
    std::string name;
    double elapsed;
};

class NotchMotionStandsStill : public testing::TestWithParam<NotchElapsedCase> {};

TEST_P(NotchMotionStandsStill, WithoutUsableTime)
{
    // The starting velocity is not zero, so even a tiny step would move the frame and be noticed.
    const std::array<double, 4> velocity{30, -20, 10, 5};
    NotchMotion motion(notchOpenFrame, velocity);
    EXPECT_FALSE(motion.advance(notchRestFrame, GetParam().elapsed, 0.3));
    EXPECT_EQ(motion.frame, notchOpenFrame);
    EXPECT_EQ(motion.velocity, velocity);

    // A frame already within the tolerances settles even so.
    NotchMotion close(notchRestFrame.adjusted(0.05, 0, 0.05, 0), {1, 1, 1, 1});
    // Only the centre is off, by 0.05, since both side edges were shifted alike. Settling does not
    // need time to pass: it snaps the frame to the target and clears the velocity.
    EXPECT_TRUE(close.advance(notchRestFrame, GetParam().elapsed, 0.3));
    EXPECT_EQ(close.frame, notchRestFrame);
    EXPECT_EQ(close.velocity, (std::array<double, 4>{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Notch, NotchMotionStandsStill,
                         testing::Values(NotchElapsedCase{"Zero", 0}, NotchElapsedCase{"Negative", -0.5},
                                         NotchElapsedCase{"NaN", notchMotionNaN},
                                         NotchElapsedCase{"Infinite", notchMotionInf}),
                         [](const testing::TestParamInfo<NotchElapsedCase>& info) { return info.param.name; });

TEST(NotchMotion, AStepCoversAtMostOneSecond)
{
    NotchMotion late(notchOpenFrame);
    NotchMotion second(notchOpenFrame);
    // Response 2 s, so that one second does not settle the spring.
    EXPECT_FALSE(late.advance(notchRestFrame, 5, 2));
    // With a response of 2 s, about 18 percent of the way is left after one second, some 62 of 348
    // points in width. A full step of 5 s would have all but arrived, so equal results show the
    // limit at work.
    EXPECT_FALSE(second.advance(notchRestFrame, 1, 2));
    EXPECT_EQ(late.frame, second.frame);
    EXPECT_EQ(late.velocity, second.velocity);
    // Without this check, two motions that both stood still would pass as equal.
    EXPECT_NE(late.frame, notchOpenFrame);
}

TEST(NotchMotion, ResponsesBelowATenthOfASecondActAsATenth)
{
    NotchMotion reference(notchOpenFrame);
    reference.advance(notchRestFrame, 1.0 / 60, 0.1);
    // NaN is in the list because it compares false with everything, so a plain comparison can let
    // it through. All four values have to act exactly like 0.1.
    for (double response : {0.05, 0.0, -3.0, notchMotionNaN}) {
        NotchMotion motion(notchOpenFrame);
        motion.advance(notchRestFrame, 1.0 / 60, response);
        EXPECT_EQ(motion.frame, reference.frame) << response;
        EXPECT_EQ(motion.velocity, reference.velocity) << response;
    }
    // A slower spring covers less ground in the same step.
    NotchMotion slow(notchOpenFrame);
    slow.advance(notchRestFrame, 1.0 / 60, 0.4);
    // The outline is shrinking from 432 to 84, so the wider one has covered less ground.
    EXPECT_GT(slow.frame.width(), reference.frame.width());
}

TEST(NotchMotion, SettlesExactlyWhenCloseAndSlow)
{
    const QRectF target(100, 0, 200, 30);
    // The centre is 0.1 points off and each component has a speed of 1: near enough and slow
    // enough to settle. The result then has to equal the target exactly, with no remainder.
    NotchMotion motion(target.translated(0.1, 0), {1, 1, 1, 1});
    EXPECT_TRUE(motion.advance(target, 1.0 / 60, 0.3));
    EXPECT_EQ(motion.frame, target);
    EXPECT_EQ(motion.velocity, (std::array<double, 4>{0, 0, 0, 0}));

    // Close but still fast: not settled.
    NotchMotion fast(target.translated(0.1, 0), {300, 0, 0, 0});
    // At 300 points per second, one step carries the centre about 3.6 points past the target.
    // Settling on distance alone would cut such a motion short.
    EXPECT_FALSE(fast.advance(target, 1.0 / 60, 0.3));
}

struct NotchSettleCase {
    std::string name;
    QRectF from;
    QRectF to;
    double response;
    std::vector<double> frameTimes; // repeated in turn
};

class NotchMotionSettling : public testing::TestWithParam<NotchSettleCase> {};

// From rest a critically damped spring approaches its target from one side,
// never crossing it, and settles in bounded time whatever the frame timing.
TEST_P(NotchMotionSettling, ConvergesWithoutOvershoot)
{
    const NotchSettleCase& c = GetParam();
    const std::array<double, 4> from = NotchMotion::components(c.from);
    const std::array<double, 4> to = NotchMotion::components(c.to);
    NotchMotion motion(c.from);
    double time = 0;
    bool settled = false;
    // Starts at the full distance, so the first step is held to the same rule as the later ones:
    // no component may move away from its target.
    std::array<double, 4> previousDistance{};
    for (std::size_t i = 0; i < 4; ++i)
        previousDistance[i] = std::abs(from[i] - to[i]);
    // The limit turns a spring that does not settle into a failed check instead of an endless
    // loop.
    for (std::size_t step = 0; step < 1000 && !settled; ++step) {
        const double dt = c.frameTimes[step % c.frameTimes.size()];
        time += dt;
        settled = motion.advance(c.to, dt, c.response);
        const std::array<double, 4> now = NotchMotion::components(motion.frame);
        for (std::size_t i = 0; i < 4; ++i) {
            // Still on the starting side of the target (or on it).
            EXPECT_GE((now[i] - to[i]) * (from[i] - to[i]), -1e-9) << "component " << i << " at " << time;
            const double distance = std::abs(now[i] - to[i]);
            // This also covers components that start on their target, for which the product above
            // is 0 whatever they do: their distance has to stay 0. The 1e-9 allows for rounding.
            EXPECT_LE(distance, previousDistance[i] + 1e-9) << "component " << i << " at " << time;
            previousDistance[i] = distance;
        }
    }
    ASSERT_TRUE(settled);
    // Exact, because settling assigns the target. The time limits that follow scale with the
    // response: for 0.32 s they are 0.16 s and 0.8 s.
    EXPECT_EQ(motion.frame, c.to);
    // A spring, not a jump: it takes a good part of its period...
    EXPECT_GT(time, c.response * 0.5);
    // ...and settles before the animator's deadline of 2.5 responses.
    EXPECT_LT(time, 2.5 * c.response);
}

// The opening runs at 30, 60 and 120 Hz and with uneven ticks, one of them 0.1 s long, because the
// result must not depend on the frame timing. The widening keeps the centre at 960. The move
// between displays changes only the centre, from 960 to 2880.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchMotionSettling,
    testing::Values(NotchSettleCase{"Collapse60Hz", notchOpenFrame, notchRestFrame, 0.32, {1.0 / 60}},
                    NotchSettleCase{"Open60Hz", notchRestFrame, notchOpenFrame, 0.30, {1.0 / 60}},
                    NotchSettleCase{"Open120Hz", notchRestFrame, notchOpenFrame, 0.30, {1.0 / 120}},
                    NotchSettleCase{"Open30Hz", notchRestFrame, notchOpenFrame, 0.30, {1.0 / 30}},
                    NotchSettleCase{"OpenLateFrames", notchRestFrame, notchOpenFrame, 0.30, {1.0 / 60, 0.1, 0.004}},
                    NotchSettleCase{"Widen", notchRestFrame, QRectF(854, 0, 212, 28), 0.20, {1.0 / 60}},
                    NotchSettleCase{"MoveAcrossDisplays", QRectF(918, 0, 84, 28), QRectF(2838, 0, 84, 28), 0.42,
                                    {1.0 / 60}}),
    [](const testing::TestParamInfo<NotchSettleCase>& info) { return info.param.name; });

TEST(NotchMotion, ARetargetContinuesFromTheCurrentVelocity)
{
    NotchMotion motion(notchRestFrame);
    // Six ticks are 0.1 s of a 0.3 s spring, so the outline is in full motion: about 153 high and
    // growing by roughly 1090 points per second.
    for (int i = 0; i < 6; ++i)
        motion.advance(notchOpenFrame, 1.0 / 60, 0.3);
    const std::array<double, 4> velocity = motion.velocity;
    const QRectF frame = motion.frame;
    ASSERT_GT(velocity[3], 100); // growing fast in height

    // Bent back toward the resting outline: the very next instant keeps the
    // speed and the place; nothing jumps.
    NotchMotion bent = motion;
    EXPECT_FALSE(bent.advance(notchRestFrame, 1e-5, 0.32));
    // The allowance of 1 on top of the 1 percent is for components with no speed, such as the
    // centre and the top here, whose share would be 0.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(bent.velocity[i], velocity[i], std::abs(velocity[i]) * 0.01 + 1) << i;
    EXPECT_NEAR(bent.frame.height(), frame.height(), 0.05);

    // It keeps growing for a moment before it turns, then settles on the new target.
    bent = motion;
    // Two milliseconds is short enough for the old upward speed to outweigh the pull toward the
    // new target.
    bent.advance(notchRestFrame, 0.002, 0.32);
    EXPECT_GT(bent.frame.height(), frame.height());
    bool settled = false;
    for (int i = 0; i < 200 && !settled; ++i)
        settled = bent.advance(notchRestFrame, 1.0 / 60, 0.32);
    EXPECT_TRUE(settled);
    EXPECT_EQ(bent.frame, notchRestFrame);

    // A motion restarted from rest at the same place would have started still.
    NotchMotion restarted(frame);
    restarted.advance(notchRestFrame, 1.0 / 60, 0.32);
    // The contrast with the case above: without the carried velocity, the height shrinks from the
    // first step.
    EXPECT_LT(restarted.frame.height(), frame.height());
}

// One entry of a budget's history and the state expected right after it. `time` is absolute for a
// request but a gap for a tick.
struct NotchBudgetStep {
    bool request; // a request at `time`, else a tick `time` after the previous one
    double time;
    int delayed;
    bool constrained;
    bool newlyConstrained;
};

struct NotchBudgetCase {
    std::string name;
    std::vector<NotchBudgetStep> steps;
};

class NotchBudgetTable : public testing::TestWithParam<NotchBudgetCase> {};

TEST_P(NotchBudgetTable, CountsLateTicks)
{
    // One budget goes through all the steps of a row, so each expectation depends on the steps
    // before it.
    NotchMotionBudget budget;
    int index = 0;
    for (const NotchBudgetStep& step : GetParam().steps) {
        // A request has no result to report, so its rows expect false here.
        bool newly = false;
        if (step.request)
            budget.noteRequest(step.time);
        else
            newly = budget.noteTick(step.time);
        EXPECT_EQ(budget.delayedFrames, step.delayed) << "step " << index;
        EXPECT_EQ(budget.constrained, step.constrained) << "step " << index;
        EXPECT_EQ(newly, step.newlyConstrained) << "step " << index;
        ++index;
    }
}

// Late means longer than 1/24 s, about 0.042 s: 0.05 is over it and 1/60 is under it.
constexpr double notchLate = 0.05;
constexpr double notchOnTime = 1.0 / 60;

// The third late tick in a row sets the constraint, and only that tick reports it as new. An
// on-time tick clears the count but does not lift the constraint. Whether a request starts fresh
// depends on the time since the previous request, not since the first: 12.2 comes 2.2 s after 10
// but only 1.2 s after 11, so the constraint carries over.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchBudgetTable,
    testing::Values(
        NotchBudgetCase{"ThreeLateInARowConstrain",
                        {{true, 10, 0, false, false},
                         {false, notchLate, 1, false, false},
                         {false, notchLate, 2, false, false},
                         {false, notchLate, 3, true, true},
                         {false, notchLate, 4, true, false},
                         {false, notchOnTime, 0, true, false}}},
        NotchBudgetCase{"OnTimeTickBreaksTheRun",
                        {{true, 10, 0, false, false},
                         {false, notchLate, 1, false, false},
                         {false, notchLate, 2, false, false},
                         {false, notchOnTime, 0, false, false},
                         {false, notchLate, 1, false, false}}},
        // Exactly 1/24 s is on time; zero and negative gaps change nothing.
        NotchBudgetCase{"Boundaries",
                        {{true, 0, 0, false, false},
                         {false, notchLate, 1, false, false},
                         {false, 1.0 / 24, 0, false, false},
                         {false, notchLate, 1, false, false},
                         {false, 0, 1, false, false},
                         {false, -1, 1, false, false}}},
        NotchBudgetCase{"ConstraintCarriesOverCloseRequests",
                        {{true, 10, 0, false, false},
                         {false, notchLate, 1, false, false},
                         {false, notchLate, 2, false, false},
                         {false, notchLate, 3, true, true},
                         {true, 11, 3, true, false},
                         {true, 12.2, 3, true, false},
                         // 1.25 s after the previous request: a fresh budget.
                         {true, 13.45, 0, false, false}}}),
    [](const testing::TestParamInfo<NotchBudgetCase>& info) { return info.param.name; });

TEST(NotchMotionBudget, TheFirstRequestStartsFresh)
{
    NotchMotionBudget budget;
    budget.delayedFrames = 5;
    budget.constrained = true;
    // Minus infinity makes the time since the last request infinite. With 0 here, a request at 0.5
    // would count as close to the previous one and keep the old state.
    budget.lastRequest = -std::numeric_limits<double>::infinity();
    budget.noteRequest(0.5);
    EXPECT_EQ(budget.delayedFrames, 0);
    EXPECT_FALSE(budget.constrained);
    // The request's own time is stored, since the next request measures its distance from it.
    EXPECT_EQ(budget.lastRequest, 0.5);
}

} // namespace
