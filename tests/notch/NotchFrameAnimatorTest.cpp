/*
 * Drives NotchFrameAnimator with a hand-turned clock and checks the frames, completions and
 * activity reports that come back. A test asks for a motion with animate, moves time on with
 * advance or runFrames, and then compares what the fixture's callbacks recorded. Because the clock
 * ticks only when told to, the springs, deadlines and late frames are reproducible without
 * waiting; one test at the end uses the default clock instead. The cases cover plain motions,
 * jumps, retargets, cancelling, invalid outlines, frame rates, calls made from inside callbacks,
 * and copies.
 */
#include "notch/NotchFrameAnimator.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

// A clock the test turns by hand: no timer, no waiting.
class NotchManualClock final : public NotchFrameClock {
public:
    // Starts away from zero, so a test can tick with an earlier time that is still positive. Tests
    // measure elapsed time as differences, never against 100 itself.
    double now = 100;
    double currentInterval = 0;
    // Doubles as the running flag: the clock counts as running exactly while this holds a
    // function.
    std::function<void()> tickFunction;
    int starts = 0;

    double uptime() const override { return now; }
    void start(double interval, std::function<void()> tick) override
    {
        currentInterval = interval;
        tickFunction = std::move(tick);
        ++starts;
    }
    // Ignored while stopped, so the interval stays 0 until the next start. During a motion it
    // changes the rate without touching the tick function or the count of starts.
    void setInterval(double interval) override
    {
        if (tickFunction)
            currentInterval = interval;
    }
    // Clearing the function is what makes isRunning false and later advances silent. The interval
    // goes back to 0 as well, while `starts` keeps its count over the whole test.
    void stop() override
    {
        tickFunction = nullptr;
        currentInterval = 0;
    }
    bool isRunning() const override { return static_cast<bool>(tickFunction); }
    double interval() const override { return currentInterval; }
    // Hands out an independent, stopped clock whose time begins at 100 again. Neither the tick
    // function nor the current time is carried over.
    std::unique_ptr<NotchFrameClock> fresh() const override { return std::make_unique<NotchManualClock>(); }

    // Moves time on by `seconds` and ticks once if running.
    void advance(double seconds)
    {
        // Time moves before the tick, so a callback that reads uptime sees the new time. One call
        // gives at most one tick however long the step is, which is how a test makes a late frame:
        // advance(0.05) is a single frame 50 ms after the last.
        now += seconds;
        if (tickFunction) {
            // Calls a copy, because the tick may end the motion and so call stop, which clears
            // tickFunction. Running the member directly would destroy the function object while it
            // is still executing.
            const std::function<void()> tick = tickFunction;
            tick();
        }
    }
};

// All three outlines touch the top edge and share the centre x = 960 (918 + 42, 744 + 216, 854 +
// 106). Open differs from rest in both width and height, wide in width alone, and that decides
// which spring period a move between them gets.
const QRectF notchAnimRest(918, 0, 84, 28);
const QRectF notchAnimOpen(744, 0, 432, 230);
const QRectF notchAnimWide(854, 0, 212, 28);

// Records what the animator reports in `activity` and `updates`. Both lists grow over the whole
// test and are not cleared between motions, so the expected activity lists cover each request made
// so far.
class NotchFrameAnimatorTest : public testing::Test {
protected:
    NotchFrameAnimatorTest()
    {
        // The animator takes ownership of the clock, so the raw pointer is taken before the move.
        // It stays usable only as long as the animator lives.
        auto owned = std::make_unique<NotchManualClock>();
        clock = owned.get();
        animator = std::make_unique<NotchFrameAnimator>(std::move(owned));
        animator->activityChanged = [this](bool active) { activity.push_back(active); };
    }

    NotchFrameAnimator::Update recordUpdates()
    {
        return [this](const QRectF& frame) { updates.push_back(frame); };
    }
    // Captures the counter by reference, so the counter has to outlive any motion that may still
    // complete. Separate counters per request show which of two requests was the one that
    // finished.
    NotchFrameAnimator::Completion countCompletion(int& counter)
    {
        return [&counter] { ++counter; };
    }
    // Runs frames of `interval` seconds until idle or `limit` frames.
    int runFrames(double interval = 1.0 / 60, int limit = 600)
    {
        // The limit keeps a motion that never ends from hanging the test: 600 frames of 1/60 s are
        // 10 s of clock time. Hitting it leaves the animator running, which the checks after the
        // call then catch. An idle animator gives 0 frames.
        int frames = 0;
        while (animator->isAnimating() && frames < limit) {
            clock->advance(interval);
            ++frames;
        }
        return frames;
    }

    NotchManualClock* clock = nullptr;
    std::unique_ptr<NotchFrameAnimator> animator;
    std::vector<bool> activity;
    std::vector<QRectF> updates;
};

TEST_F(NotchFrameAnimatorTest, AnimatesToTheTargetAndCompletesOnce)
{
    int completions = 0;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    EXPECT_TRUE(animator->isAnimating());
    EXPECT_EQ(activity, std::vector<bool>{true});
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], notchAnimRest); // placed at its start at once
    EXPECT_DOUBLE_EQ(animator->response(), 0.30);

    const int frames = runFrames();
    EXPECT_FALSE(animator->isAnimating());
    EXPECT_GT(frames, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates.back(), notchAnimOpen);
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
    // Every intermediate frame lies between the two outlines and grows.
    for (std::size_t i = 1; i < updates.size(); ++i) {
        // The tolerance only absorbs rounding. Heights must climb from 28 to 230 without falling
        // back or overshooting, and the top edge must stay at 0 throughout.
        EXPECT_GE(updates[i].height(), updates[i - 1].height() - 1e-9);
        EXPECT_LE(updates[i].height(), notchAnimOpen.height() + 1e-9);
        EXPECT_DOUBLE_EQ(updates[i].top(), 0);
    }
    // Nothing more after the end.
    const std::size_t count = updates.size();
    clock->advance(1.0 / 60);
    EXPECT_EQ(updates.size(), count);
    EXPECT_EQ(completions, 1);
}

struct NotchJumpCase {
    std::string name;
    QRectF from;
    QRectF to;
    bool reduceMotion;
};

class NotchFrameAnimatorJumps : public NotchFrameAnimatorTest, public testing::WithParamInterface<NotchJumpCase> {};

// A jump is finished before animate returns: nothing advances the clock here, yet both callbacks
// have run. The shared `calls` list proves the order, target frame first and completion second,
// which two separate counters could not show.
TEST_P(NotchFrameAnimatorJumps, OneUpdateWithTheTargetThenCompletion)
{
    const NotchJumpCase& c = GetParam();
    std::vector<std::string> calls;
    animator->animate(
        c.from, c.to, c.reduceMotion, nullptr, 1, [&](const QRectF& frame) {
            calls.push_back("update");
            updates.push_back(frame);
        },
        [&] { calls.push_back("completion"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "completion"}));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], c.to);
    EXPECT_FALSE(animator->isAnimating());
    EXPECT_EQ(clock->starts, 0); // no clock for a jump
    EXPECT_TRUE(activity.empty());
}

// NothingToMove jumps although motion is allowed, because start and target are equal.
// ReduceMotionEmpty starts from a 0 by 0 rectangle, which is accepted as an outline; only negative
// or non-finite ones are refused.
INSTANTIATE_TEST_SUITE_P(Notch, NotchFrameAnimatorJumps,
                         testing::Values(NotchJumpCase{"ReduceMotion", notchAnimRest, notchAnimOpen, true},
                                         NotchJumpCase{"NothingToMove", notchAnimOpen, notchAnimOpen, false},
                                         NotchJumpCase{"ReduceMotionEmpty", QRectF(), notchAnimRest, true}),
                         [](const testing::TestParamInfo<NotchJumpCase>& info) { return info.param.name; });

// Reduced motion has to win over the rule that a repeated request for the same target changes
// nothing. Otherwise switching it on mid-motion would leave the spring running. The replaced
// request never completes; the jump completes in its place and closes the activity pair.
TEST_F(NotchFrameAnimatorTest, ReduceMotionJumpsEvenWhileMovingToTheSameTarget)
{
    int first = 0;
    int second = 0;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(first));
    clock->advance(1.0 / 60);
    animator->animate(notchAnimRest, notchAnimOpen, true, nullptr, 1, recordUpdates(), countCompletion(second));
    EXPECT_EQ(updates.back(), notchAnimOpen);
    EXPECT_FALSE(animator->isAnimating());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

// A repeated request is dropped together with its callbacks: the first request's completion runs
// and the second's never does. A caller cannot count on its completion when the same motion is
// already under way.
TEST_F(NotchFrameAnimatorTest, TheSameRequestAgainChangesNothing)
{
    int first = 0;
    int second = 0;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(first));
    clock->advance(1.0 / 60);
    const std::size_t count = updates.size();
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(second));
    EXPECT_EQ(updates.size(), count); // no jump back to the start
    runFrames();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

TEST_F(NotchFrameAnimatorTest, ARetargetBendsOneMotion)
{
    int first = 0;
    int second = 0;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(first));
    for (int i = 0; i < 6; ++i)
        clock->advance(1.0 / 60);
    const QRectF midway = updates.back();
    // Makes sure the motion is really under way, more than 38 tall after 0.1 s, before turning it
    // round. Without this the checks below could pass on a motion that had hardly left rest.
    ASSERT_GT(midway.height(), notchAnimRest.height() + 10);
    const std::size_t count = updates.size();

    // The pointer leaves while opening: back to rest from where it is.
    animator->animate(notchAnimOpen, notchAnimRest, false, nullptr, 1, recordUpdates(), countCompletion(second));
    EXPECT_TRUE(animator->isAnimating());
    EXPECT_EQ(updates.size(), count); // no immediate update, no jump
    EXPECT_EQ(clock->starts, 1);      // the running clock carries on
    EXPECT_DOUBLE_EQ(animator->response(), 0.32);
    EXPECT_EQ(animator->target(), notchAnimRest);

    // The retarget itself sent no update, so this tick delivers the first frame of the new
    // direction.
    clock->advance(1.0 / 60);
    // Continues from the frame it had, not from the new `from`.
    EXPECT_LT(std::abs(updates.back().height() - midway.height()), 40);
    runFrames();
    EXPECT_EQ(updates.back(), notchAnimRest);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

TEST_F(NotchFrameAnimatorTest, CancelStopsWithoutCompletion)
{
    int completions = 0;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    clock->advance(1.0 / 60);
    const std::size_t count = updates.size();
    animator->cancel();
    EXPECT_FALSE(animator->isAnimating());
    EXPECT_FALSE(clock->isRunning());
    clock->advance(1.0 / 60);
    // Goes straight to the animator, past the stopped clock, with a time well beyond any deadline
    // this motion could have. A tick that arrives after cancel must neither place a frame nor
    // complete.
    animator->tick(clock->now + 5);
    EXPECT_EQ(updates.size(), count);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
    // Cancelling again while idle reports nothing.
    animator->cancel();
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

// Five requests give three true/false pairs. The retarget adds no report, cancel ends the second
// pair, and the jump ends the third without opening one of its own. Completions are 2: the
// retargeted motion that ran to its end and the final jump. Replaced and cancelled requests do not
// count.
TEST_F(NotchFrameAnimatorTest, ActivityReportsComeInPairs)
{
    int completions = 0;
    // Animate, retarget, finish; animate, cancel; jump while animating.
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    animator->animate(notchAnimOpen, notchAnimWide, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    runFrames();
    animator->animate(notchAnimWide, notchAnimRest, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    animator->cancel();
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    animator->animate(notchAnimOpen, notchAnimRest, true, nullptr, 1, recordUpdates(), countCompletion(completions));
    EXPECT_EQ(activity, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(animator->isAnimating());
}

struct NotchInvalidCase {
    std::string name;
    QRectF from;
    QRectF to;
};

class NotchFrameAnimatorInvalid : public NotchFrameAnimatorTest,
                                  public testing::WithParamInterface<NotchInvalidCase> {};

// Infinity and NaN also serve as speeds in the response table, and NaN as a tick time further
// down.
constexpr double notchAnimInf = std::numeric_limits<double>::infinity();
constexpr double notchAnimNaN = std::numeric_limits<double>::quiet_NaN();

// An invalid request is ignored: a running motion still reaches its target
// and completes exactly once, so the panel is not left stopped half-way.
TEST_P(NotchFrameAnimatorInvalid, IsIgnoredAndTheRunningMotionFinishes)
{
    const NotchInvalidCase& c = GetParam();
    int running = 0;
    int invalid = 0;
    int invalidUpdates = 0;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(running));
    clock->advance(1.0 / 60);
    animator->animate(c.from, c.to, false, nullptr, 1, [&](const QRectF&) { ++invalidUpdates; },
                      countCompletion(invalid));
    EXPECT_TRUE(animator->isAnimating());
    EXPECT_EQ(animator->target(), notchAnimOpen);
    runFrames();
    EXPECT_EQ(updates.back(), notchAnimOpen);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(invalidUpdates, 0);
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));

    // While idle it does nothing at all, reduced motion or not.
    for (bool reduce : {false, true}) {
        // The reduced-motion round matters because a jump would otherwise deliver the bad target
        // at once, without any spring.
        animator->animate(c.from, c.to, reduce, nullptr, 1, [&](const QRectF&) { ++invalidUpdates; },
                          countCompletion(invalid));
        EXPECT_FALSE(animator->isAnimating());
    }
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(invalidUpdates, 0);
    // The single start belongs to the valid motion above; neither the invalid retarget nor the
    // idle requests touched the clock.
    EXPECT_EQ(clock->starts, 1);
}

// Each row pairs one bad outline with a valid one, so a refusal can only come from the bad side.
// InvalidFrom shows that the start is checked too, even though a retarget would not use it. In
// OverflowingEdge, x and width are both finite but their sum is infinite, so checking the four
// numbers alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchFrameAnimatorInvalid,
    testing::Values(NotchInvalidCase{"InfiniteWidth", notchAnimOpen, QRectF(0, 0, notchAnimInf, 30)},
                    NotchInvalidCase{"NegativeWidth", notchAnimOpen, QRectF(0, 0, -10, 30)},
                    NotchInvalidCase{"NegativeHeight", notchAnimOpen, QRectF(0, 0, 10, -1)},
                    NotchInvalidCase{"NaNOrigin", notchAnimOpen, QRectF(notchAnimNaN, 0, 10, 30)},
                    NotchInvalidCase{"InvalidFrom", QRectF(0, notchAnimInf, 10, 10), notchAnimRest},
                    // Finite parts whose far edge overflows.
                    NotchInvalidCase{"OverflowingEdge", notchAnimOpen,
                                     QRectF(std::numeric_limits<double>::max(), 0,
                                            std::numeric_limits<double>::max(), 30)}),
    [](const testing::TestParamInfo<NotchInvalidCase>& info) { return info.param.name; });

struct NotchResponseCase {
    std::string name;
    QRectF from;
    QRectF to;
    double speed;
    double response;
};

class NotchResponseTable : public testing::TestWithParam<NotchResponseCase> {};

// The period is a base chosen from the two outlines, divided by the speed after the speed is
// limited to 0.5 to 2.
TEST_P(NotchResponseTable, PicksTheSpringPeriod)
{
    const NotchResponseCase& c = GetParam();
    EXPECT_DOUBLE_EQ(NotchFrameAnimator::response(c.from, c.to, c.speed), c.response);
}

// The bases are 0.32 for losing height, 0.30 for opening, 0.22 for narrowing, 0.20 for widening
// and 0.16 for a small change (here 20 wider and 4 taller). Speed 10 counts as 2, so 0.30 / 2 =
// 0.15; speed 0.1 counts as 0.5, so 0.30 / 0.5 = 0.60. A NaN or infinite speed counts as 1 and
// leaves 0.30.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchResponseTable,
    testing::Values(NotchResponseCase{"Collapse", notchAnimOpen, notchAnimRest, 1, 0.32},
                    NotchResponseCase{"Open", notchAnimRest, notchAnimOpen, 1, 0.30},
                    NotchResponseCase{"Narrow", notchAnimWide, notchAnimRest, 1, 0.22},
                    NotchResponseCase{"Widen", notchAnimRest, notchAnimWide, 1, 0.20},
                    NotchResponseCase{"Small", notchAnimRest, QRectF(900, 0, 104, 32), 1, 0.16},
                    NotchResponseCase{"FastOpen", notchAnimRest, notchAnimOpen, 2, 0.15},
                    NotchResponseCase{"SlowCollapse", notchAnimOpen, notchAnimRest, 0.5, 0.64},
                    NotchResponseCase{"SpeedAboveTwo", notchAnimRest, notchAnimOpen, 10, 0.15},
                    NotchResponseCase{"SpeedBelowHalf", notchAnimRest, notchAnimOpen, 0.1, 0.60},
                    NotchResponseCase{"SpeedNaN", notchAnimRest, notchAnimOpen, notchAnimNaN, 0.30},
                    NotchResponseCase{"SpeedInfinite", notchAnimRest, notchAnimOpen, notchAnimInf, 0.30}),
    [](const testing::TestParamInfo<NotchResponseCase>& info) { return info.param.name; });

TEST_F(NotchFrameAnimatorTest, EveryMotionEndsByItsDeadline)
{
    // A small move settles on its own well before the deadline.
    int completions = 0;
    animator->animate(notchAnimRest, QRectF(900, 0, 104, 32), false, nullptr, 1, recordUpdates(),
                      countCompletion(completions));
    // Reading the time after animate is fine, since the manual clock stands still until it is
    // advanced.
    double start = clock->now;
    runFrames();
    EXPECT_EQ(completions, 1);
    EXPECT_LT(clock->now - start, 0.7);

    // A move so large that the spring is still far away at the deadline:
    // response 0.20 (wider), deadline max(2.5 × 0.20, 0.7) = 0.7 s, then
    // the exact target and the completion.
    completions = 0;
    const QRectF far(-1e7, 0, 2e7, 28);
    animator->animate(notchAnimRest, far, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    start = clock->now;
    // Coarse steps of 0.05 s reach 0.7 in about 14 frames. Rounding in the summed time can shift
    // the end by one frame, hence the tolerance of one step on either side.
    runFrames(0.05);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates.back(), far);
    // It ends on the first frame at or after the deadline.
    EXPECT_GE(clock->now - start, 0.7 - 0.05);
    EXPECT_LE(clock->now - start, 0.7 + 0.05);
    // Proves that the deadline ended the motion: had the spring settled by itself, the frame
    // before would already have been at or next to the target.
    EXPECT_NE(updates[updates.size() - 2], far); // the step before was still on its way

    // A slow collapse: response 0.64, deadline 1.6 s.
    completions = 0;
    const QRectF tall(-1e7, 0, 2e7, 2e7);
    // Speed 0.5 doubles the period from 0.32 to 0.64, and 2.5 × 0.64 = 1.6 then exceeds the 0.7 s
    // floor. At speed 1 the deadline would be only 0.8 s.
    animator->animate(tall, notchAnimRest, false, nullptr, 0.5, recordUpdates(), countCompletion(completions));
    EXPECT_DOUBLE_EQ(animator->response(), 0.64);
    start = clock->now;
    runFrames(0.05);
    EXPECT_EQ(completions, 1);
    EXPECT_GE(clock->now - start, 1.6 - 0.05);
    EXPECT_LE(clock->now - start, 1.6 + 0.05);
}

TEST_F(NotchFrameAnimatorTest, LateFramesLowerTheRateForCloseRequests)
{
    int completions = 0;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    // Kept as the reference for the last part of the test, so the exact normal rate need not be
    // assumed, only its range.
    const double normal = animator->frameInterval();
    ASSERT_GT(normal, 0);
    // At most 60 frames a second, never fewer than the reduced 30.
    EXPECT_GE(normal, 1.0 / 60 - 1e-9);
    EXPECT_LE(normal, 1.0 / 30 + 1e-9);
    // Each 0.05 s step is late even for 30 frames a second. Two late frames are tolerated; the
    // third constrains the budget.
    clock->advance(0.05);
    clock->advance(0.05);
    EXPECT_FALSE(animator->budget().constrained);
    clock->advance(0.05);
    EXPECT_TRUE(animator->budget().constrained);
    // Late frames lower the rate to 30 frames a second.
    EXPECT_DOUBLE_EQ(animator->frameInterval(), 1.0 / 30);
    runFrames();

    // A request within 1.2 s keeps the reduced rate...
    clock->now += 0.5;
    // Time was moved by hand while idle, so no tick saw the gap. The slow rate therefore survives
    // the end of one motion and carries into the next.
    animator->animate(notchAnimOpen, notchAnimRest, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    EXPECT_DOUBLE_EQ(animator->frameInterval(), 1.0 / 30);
    runFrames();
    // ...a later one starts afresh.
    clock->now += 2;
    // The 2 s pause is longer than the 1.2 s window, so both the normal interval and the
    // unconstrained budget come back.
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), countCompletion(completions));
    EXPECT_DOUBLE_EQ(animator->frameInterval(), normal);
    EXPECT_FALSE(animator->budget().constrained);
    runFrames();
    EXPECT_EQ(completions, 3);
}

TEST_F(NotchFrameAnimatorTest, AReducedRateRequestSlowsTheClock)
{
    bool reduced = true;
    // The flag is captured by reference, so the second request below sees the changed answer. No
    // late frames occur here, which leaves the callback as the only reason for the lower rate.
    animator->reducedRateRequested = [&reduced] { return reduced; };
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates());
    EXPECT_DOUBLE_EQ(animator->frameInterval(), 1.0 / 30);
    animator->cancel();
    reduced = false;
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates());
    EXPECT_LT(animator->frameInterval(), 1.0 / 30);
}

TEST_F(NotchFrameAnimatorTest, CallbacksMayStartTheNextMotion)
{
    int second = 0;
    // The completion of the first motion starts the next one: the animator
    // must not cancel what its own callback started.
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates(), [&] {
        // The activity list checked below shows the order needed: the animator goes idle and
        // reports false before it calls the completion, so the nested request reports a fresh
        // true. Cleaning up after the callback instead would wipe out the new motion.
        animator->animate(notchAnimOpen, notchAnimRest, false, nullptr, 1, recordUpdates(), countCompletion(second));
    });
    // One run covers both motions, because the nested request makes the animator busy again before
    // the tick returns and the loop checks.
    runFrames();
    EXPECT_EQ(updates.back(), notchAnimRest);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(activity, (std::vector<bool>{true, false, true, false}));

    // An update that cancels: no completion, nothing afterwards.
    int completions = 0;
    // The first update is delivered inside animate, so cancel runs before animate returns. The
    // animator must notice this and not carry on with the start; the run below then makes no
    // frames.
    animator->animate(
        notchAnimRest, notchAnimOpen, false, nullptr, 1, [&](const QRectF&) { animator->cancel(); },
        countCompletion(completions));
    EXPECT_FALSE(animator->isAnimating());
    runFrames();
    EXPECT_EQ(completions, 0);
}

TEST_F(NotchFrameAnimatorTest, AnUpdateThatRetargetsAtTheEndKeepsMoving)
{
    int first = 0;
    int second = 0;
    bool retargeted = false;
    animator->animate(
        notchAnimRest, notchAnimWide, false, nullptr, 1,
        [&](const QRectF& frame) {
            updates.push_back(frame);
            // The last update carries the target, so this branch is reached on the final frame,
            // before the completion would run. The flag keeps the retarget to a single request.
            if (frame == notchAnimWide && !retargeted) {
                retargeted = true;
                animator->animate(notchAnimWide, notchAnimOpen, false, nullptr, 1, recordUpdates(),
                                  countCompletion(second));
            }
        },
        countCompletion(first));
    runFrames();
    EXPECT_TRUE(retargeted);
    EXPECT_EQ(first, 0); // replaced by the request made inside the update
    EXPECT_EQ(second, 1);
    EXPECT_EQ(updates.back(), notchAnimOpen);
    // One busy stretch: the motion never stopped in between.
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

TEST_F(NotchFrameAnimatorTest, TicksFromThePastAreIgnored)
{
    animator->animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, recordUpdates());
    const std::size_t count = updates.size();
    animator->tick(clock->now - 1);
    // NaN fails every ordering comparison, so a plain "earlier than the last tick" test would let
    // it through. Both ticks must leave the motion running and place no frame.
    animator->tick(notchAnimNaN);
    EXPECT_EQ(updates.size(), count);
    EXPECT_TRUE(animator->isAnimating());
}

// A copy takes over the callbacks but not the motion, and leaves the original running. The two
// reports are one true from each animator; copying by itself reports nothing.
TEST(NotchFrameAnimatorCopy, ACopyStartsIdleWithTheOwnersCallbacks)
{
    NotchFrameAnimator original(std::make_unique<NotchManualClock>());
    int reports = 0;
    original.activityChanged = [&reports](bool) { ++reports; };
    original.animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, [](const QRectF&) {});
    ASSERT_TRUE(original.isAnimating());
    NotchFrameAnimator copy(original);
    EXPECT_FALSE(copy.isAnimating());
    // An idle animator has a frame interval of 0, which shows that the copy's clock has not been
    // started.
    EXPECT_EQ(copy.frameInterval(), 0);
    copy.animate(notchAnimRest, notchAnimOpen, false, nullptr, 1, [](const QRectF&) {});
    EXPECT_TRUE(copy.isAnimating());
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(original.isAnimating());
}

TEST(NotchFrameAnimatorTimer, TheRealClockDrivesAMotionToItsEnd)
{
    NotchFrameAnimator animator;
    QRectF last;
    bool done = false;
    animator.animate(notchAnimRest, notchAnimWide, false, nullptr, 2, [&last](const QRectF& frame) { last = frame; },
                     [&done] { done = true; });
    EXPECT_GT(animator.frameInterval(), 0);
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&done] { return done; }));
    EXPECT_EQ(last, notchAnimWide);
    EXPECT_FALSE(animator.isAnimating());
}

} // namespace
