// The welcome tour's clock: durations, advancing through scenes, the
// commands, holding and reduced motion, and the frame loop that runs only
// while time runs.

#include "onboarding/OnboardingPlayback.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Wraps a player and counts what it reports. The callbacks are attached after construction, so the
// counts start at zero whatever the constructor does. Both lambdas hold this, so a Counted has to
// stay where it was made; the player is a member, and the signal connection ends with it.
struct Counted {
    OnboardingPlayer player;
    int completions = 0;
    int publishes = 0;
    explicit Counted(bool reduceMotion = false, OnboardingPlayer::Clock clock = {})
        : player(reduceMotion, nullptr, std::move(clock))
    {
        player.onComplete = [this] { ++completions; };
        QObject::connect(&player, &OnboardingPlayer::playbackChanged, [this] { ++publishes; });
    }
};

} // namespace

// Each length is raised to at least 0.1, so 0.05 becomes 0.1, and NaN and -2 do too. An empty list
// becomes a single scene of 1.0, which means there is always a scene for index 0 to refer to.
TEST(OnboardingPlaybackTest, DurationsAreKeptAtATenthOfASecondAndNeverEmpty)
{
    const struct {
        QVector<double> given;
        QVector<double> expected;
    } cases[] = {
        {{5.0, 4.5, 5.5, 4.5}, {5.0, 4.5, 5.5, 4.5}},
        {{0.05, 7}, {0.1, 7.0}},
        {{}, {1.0}},
        {{std::numeric_limits<double>::quiet_NaN(), -2}, {0.1, 0.1}},
    };
    for (const auto& c : cases) {
        const OnboardingPlayback playback(c.given, false);
        EXPECT_EQ(playback.durations, c.expected);
        EXPECT_EQ(playback.index, 0);
        EXPECT_EQ(playback.elapsed, 0);
        EXPECT_FALSE(playback.isPaused || playback.isSuspended || playback.isCompleted);
    }
    // These defaults add up to 19.5 seconds, with scene changes at 5.0, 9.5 and 15.0. The tests
    // below take their numbers from them.
    EXPECT_EQ(OnboardingPlayback().durations, (QVector<double>{5.0, 4.5, 5.5, 4.5}));
}

// Looks 0.01 s before and after each scene change, then runs to the end. The marks are absolute
// times on the tour, not times within a scene.
TEST(OnboardingPlaybackTest, TheDefaultTourPassesItsScenesOnTimeAndCompletesOnce)
{
    Counted c;
    const struct {
        double at;
        qint64 index;
        OnboardingScene scene;
    } marks[] = {
        {4.99, 0, OnboardingScene::notch},    {5.01, 1, OnboardingScene::dock},
        {9.49, 1, OnboardingScene::dock},     {9.51, 2, OnboardingScene::recorder},
        {14.99, 2, OnboardingScene::recorder}, {15.01, 3, OnboardingScene::tools},
    };
    double now = 0;
    for (const auto& mark : marks) {
        // advance takes a step, not a position, so the previous mark is subtracted: from 4.99 to
        // 5.01 the step is 0.02, and it crosses the boundary at 5.0.
        c.player.advance(mark.at - now);
        now = mark.at;
        EXPECT_EQ(c.player.playback().index, mark.index) << mark.at;
        EXPECT_EQ(c.player.playback().scene(), mark.scene) << mark.at;
    }
    EXPECT_EQ(c.completions, 0);
    c.player.advance(19.5 - now);
    EXPECT_TRUE(c.player.playback().isCompleted);
    // At the end the index stays on the last scene and elapsed rests at that scene's length, 4.5.
    // The index never runs on to 4, so scene() keeps a valid answer.
    EXPECT_EQ(c.player.playback().index, 3);
    EXPECT_EQ(c.player.playback().elapsed, 4.5);
    EXPECT_EQ(c.completions, 1);
    c.player.advance(1);
    EXPECT_EQ(c.completions, 1) << "a completed tour does not advance";
}

TEST(OnboardingPlaybackTest, AdvanceIgnoresStepsThatAreNotPositiveAndFinite)
{
    for (double step : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        // A new player for each value, so a step that did change something could not be hidden by
        // the next one.
        Counted c;
        c.player.advance(step);
        EXPECT_EQ(c.player.playback(), OnboardingPlayback());
        // An ignored step is silent too: listeners are not woken for a state that did not change.
        EXPECT_EQ(c.publishes, 0);
    }
}

// Time left over at a scene's end is carried into the next. With three scenes of 0.1, a step of
// 0.25 uses up two of them and leaves 0.05 in the third; with the default lengths, 9.75 - 5.0 -
// 4.5 leaves 0.25 in scene 2.
TEST(OnboardingPlaybackTest, OneStepMayPassSeveralScenes)
{
    OnboardingPlayer player(false, nullptr, {}, {0.1, 0.1, 0.1});
    player.advance(0.25);
    EXPECT_EQ(player.playback().index, 2);
    EXPECT_NEAR(player.playback().elapsed, 0.05, 1e-9);

    OnboardingPlayer standard(false);
    standard.advance(5.0 + 4.5 + 0.25);
    EXPECT_EQ(standard.playback().index, 2);
    EXPECT_NEAR(standard.playback().elapsed, 0.25, 1e-9);
}

TEST(OnboardingPlaybackTest, Commands)
{
    using Set = std::function<void(OnboardingPlayer&)>;
    // Each row sets up a player with before, runs command, and lists the whole state expected
    // afterwards. Back depends on the time in the scene: at 1.5 s it still goes to the previous
    // one, at 1.6 s it restarts the present one. That is why back after completion stays on scene
    // 3, whose elapsed time is 4.5 by then.
    const struct {
        const char* name;
        Set before;
        Set command;
        qint64 index;
        double elapsed;
        bool paused;
        bool suspended;
        bool completed;
        // Counted over before and command together. The rows that clear a completion therefore
        // still expect 1, from the next() in their setup.
        int completions;
    } cases[] = {
        {"back at 1.5 s goes to the previous scene", [](auto& p) { p.jumpTo(1); p.advance(1.5); },
         [](auto& p) { p.back(); }, 0, 0, false, false, false, 0},
        {"back at 1.6 s restarts the scene", [](auto& p) { p.jumpTo(1); p.advance(1.6); },
         [](auto& p) { p.back(); }, 1, 0, false, false, false, 0},
        {"back on the first scene restarts it", [](auto& p) { p.advance(0.5); }, [](auto& p) { p.back(); }, 0, 0,
         false, false, false, 0},
        {"next keeps a pause", [](auto& p) { p.togglePause(); }, [](auto& p) { p.next(); }, 1, 0, true, false,
         false, 0},
        {"next twice on the last scene completes twice", [](auto& p) { p.jumpTo(3); },
         [](auto& p) { p.next(); p.next(); }, 3, 4.5, false, false, true, 2},
        {"jump beyond the end goes to the last scene", [](auto& p) { p.next(); p.advance(1); },
         [](auto& p) { p.jumpTo(99); }, 3, 0, false, false, false, 0},
        {"jump before the start goes to the first", [](auto& p) { p.jumpTo(2); }, [](auto& p) { p.jumpTo(-3); }, 0,
         0, false, false, false, 0},
        {"jump clears completion", [](auto& p) { p.jumpTo(3); p.next(); }, [](auto& p) { p.jumpTo(1); }, 1, 0,
         false, false, false, 1},
        {"back clears completion", [](auto& p) { p.jumpTo(3); p.next(); }, [](auto& p) { p.back(); }, 3, 0, false,
         false, false, 1},
        {"toggle while suspended and paused resumes", [](auto& p) { p.togglePause(); p.setSuspended(true); },
         [](auto& p) { p.togglePause(); }, 0, 0, false, false, false, 0},
        {"toggle after completion flips the pause only", [](auto& p) { p.jumpTo(3); p.next(); },
         [](auto& p) { p.togglePause(); p.advance(1); }, 3, 4.5, true, false, true, 1},
        {"a suspended tour does not advance", [](auto& p) { p.setSuspended(true); },
         [](auto& p) { p.advance(1); }, 0, 0, false, true, false, 0},
    };
    for (const auto& c : cases) {
        // Each row gets its own player and counters, so the rows do not depend on their order.
        Counted counted;
        c.before(counted.player);
        c.command(counted.player);
        const OnboardingPlayback& playback = counted.player.playback();
        EXPECT_EQ(playback.index, c.index) << c.name;
        EXPECT_NEAR(playback.elapsed, c.elapsed, 1e-9) << c.name;
        EXPECT_EQ(playback.isPaused, c.paused) << c.name;
        EXPECT_EQ(playback.isSuspended, c.suspended) << c.name;
        EXPECT_EQ(playback.isCompleted, c.completed) << c.name;
        EXPECT_EQ(counted.completions, c.completions) << c.name;
    }
}

// The second setSuspended(true) and setReduceMotion(false) on a player already without it both
// leave the state as it was, so the count stays at the 1 from the first call.
TEST(OnboardingPlaybackTest, SettingAFlagToItsValuePublishesNothing)
{
    Counted c;
    c.player.setSuspended(true);
    c.player.setSuspended(true);
    EXPECT_EQ(c.publishes, 1);
    c.player.setReduceMotion(false);
    EXPECT_EQ(c.publishes, 1);
}

// With reduced motion advance does not move the tour, and only commands change the scene. The
// scene time reads as the scene's full length, 5.0 and then 4.5, so a view drawing from it shows
// the finished picture at once.
TEST(OnboardingPlaybackTest, ReducedMotionHoldsTheLastFrameOfEachScene)
{
    Counted c(true);
    c.player.advance(3);
    EXPECT_EQ(c.player.playback().index, 0);
    EXPECT_EQ(c.player.playback().sceneTime(), 5.0);
    EXPECT_EQ(c.player.playback().progress(0), 1.0);
    c.player.next();
    EXPECT_EQ(c.player.playback().sceneTime(), 4.5);
    EXPECT_EQ(c.player.playback().progress(1), 1.0);
    EXPECT_EQ(c.player.playback().progress(0), 1.0);
    EXPECT_EQ(c.player.playback().progress(2), 0.0);
}

// Progress in the current scene is elapsed over length, capped at 1. Scene 1 lasts 4.5, so 9 would
// give 2 and is cut to 1, while 2.25 gives 0.5.
TEST(OnboardingPlaybackTest, ProgressAndSceneOfAnIndexOutOfRange)
{
    OnboardingPlayback playback;
    playback.index = 1;
    playback.elapsed = 9;
    EXPECT_EQ(playback.progress(1), 1.0) << "beyond the scene's length it is full, never more";
    playback.elapsed = 0;
    EXPECT_EQ(playback.progress(1), 0.0);
    playback.elapsed = 2.25;
    EXPECT_EQ(playback.progress(1), 0.5);
    playback.index = 7;
    // An index past the end falls back to the first scene, whereas a raw value without a scene,
    // such as 4, gives an empty result.
    EXPECT_EQ(playback.scene(), OnboardingScene::notch);
    EXPECT_FALSE(onboardingSceneFromRawValue(4));
    EXPECT_EQ(onboardingSceneFromRawValue(3), OnboardingScene::tools);
}

TEST(OnboardingPlaybackTest, TheFrameLoopFollowsTheClockInStepsOfAtMostATenth)
{
    double now = 100;
    // The player reads the time from a variable the test moves by hand. The frames come from the
    // real event loop, so the test waits for them, but how long the machine takes has no effect on
    // the values.
    Counted c(false, [&now] { return now; });
    c.player.start();
    EXPECT_TRUE(c.player.isTicking());
    now += 0.05;
    ASSERT_TRUE(waitUntil([&] { return c.player.playback().elapsed > 0; }));
    EXPECT_NEAR(c.player.playback().elapsed, 0.05, 1e-9);
    // A stall moves the tour by no more than a tenth.
    now += 30;
    // 30 seconds went by, yet elapsed goes from 0.05 to 0.15 only. The threshold 0.06 lies just
    // above the old value, so the wait ends with the capped step.
    ASSERT_TRUE(waitUntil([&] { return c.player.playback().elapsed > 0.06; }));
    EXPECT_NEAR(c.player.playback().elapsed, 0.15, 1e-9);

    // Held, the loop stops: nothing wakes, and the held time never counts.
    c.player.togglePause();
    EXPECT_FALSE(c.player.isTicking());
    now += 50;
    c.player.togglePause();
    EXPECT_TRUE(c.player.isTicking());
    now += 0.02;
    // Taken after the resume, so nothing published by the pause or the resume can end the wait
    // early.
    const int before = c.publishes;
    ASSERT_TRUE(waitUntil([&] { return c.publishes > before; }));
    // 0.15 + 0.02: the 50 seconds spent paused left no trace, not even a capped step of 0.1.
    EXPECT_NEAR(c.player.playback().elapsed, 0.17, 1e-9);

    // Stopping differs from holding. Ending a pause restarts the loop above, but after stop() a
    // suspension that comes and goes does not.
    c.player.stop();
    EXPECT_FALSE(c.player.isTicking());
    c.player.setSuspended(true);
    c.player.setSuspended(false);
    EXPECT_FALSE(c.player.isTicking()) << "a stopped loop stays stopped";
}

// start() is remembered even though no frame is needed under reduced motion, so turning that off
// sets the loop going without a second start().
TEST(OnboardingPlaybackTest, AReducedMotionTourNeverTicks)
{
    Counted c(true);
    c.player.start();
    EXPECT_FALSE(c.player.isTicking());
    c.player.setReduceMotion(false);
    EXPECT_TRUE(c.player.isTicking());
}
