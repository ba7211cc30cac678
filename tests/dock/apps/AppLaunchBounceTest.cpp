/*
 * Checks the launch bounce both as plain calculation and in motion. Lift and track are compared
 * with expected numbers; a live bounce is watched through its hop count, trigger, and its offset,
 * which is negative while the icon is raised. A token and the reduced flag together decide whether
 * hops keep starting. The live tests wait for conditions in real time instead of expecting exact
 * values at exact moments.
 */
#include "dock/apps/AppLaunchBounce.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

TEST(AppLaunchBounce, LiftIsHalfTheRoomAboveTheIconLessThreeWithinSixAndTwelve)
{
    struct Case {
        double taller; // dock height minus icon size
        double lift;
    };
    // Half the difference minus 3, held between 6 and 12: 24 gives 9, 0 gives -3 and is raised to
    // 6, 40 gives 17 and is cut to 12.
    const std::vector<Case> cases = {{10, 6}, {24, 9}, {40, 12}, {0, 6}, {18, 6}, {20, 7}, {30, 12}, {100, 12}};
    // Two icon sizes with equal differences show that only the difference counts.
    for (double iconSize : {32.0, 48.0}) {
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(AppLaunchBounce::lift(iconSize + c.taller, iconSize), c.lift) << c.taller;
    }
}

TEST(AppLaunchBounce, TrackIsFourCubicKeyframesUpDownUpDown)
{
    const KeyframeTrack track = AppLaunchBounce::track(10);
    // For a lift of 10 the second hop reaches 4.2, or 0.42 of the first. The durations add up to
    // 0.80 seconds.
    const std::vector<CubicKeyframe> expected = {{-10, 0.24}, {0, 0.22}, {-4.2, 0.16}, {0, 0.18}};
    ASSERT_EQ(track.keyframes.size(), expected.size());
    EXPECT_EQ(track.initial, 0);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(track.keyframes[i].target, expected[i].target, 1e-12) << i;
        EXPECT_DOUBLE_EQ(track.keyframes[i].duration, expected[i].duration) << i;
    }
    EXPECT_NEAR(track.duration(), 0.80, 1e-12);
}

TEST(AppLaunchBounce, ATokenStartsARepeatingBounceUpward)
{
    AppLaunchBounce bounce;
    std::vector<double> offsets;
    QObject::connect(&bounce, &AppLaunchBounce::offsetChanged, [&offsets](double o) { offsets.push_back(o); });

    bounce.update(QUuid::createUuid(), 9, false);
    EXPECT_TRUE(bounce.isActive());
    EXPECT_EQ(bounce.trigger(), 0); // the first hop waits a moment
    ASSERT_TRUE(waitUntil([&] { return bounce.trigger() >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return bounce.offset() < -4; }));
    ASSERT_TRUE(waitUntil([&] { return bounce.trigger() >= 2; }));
    ASSERT_FALSE(offsets.empty());
    // The curve must not overshoot the lift of 9; the tiny margin allows for rounding.
    EXPECT_GE(*std::min_element(offsets.begin(), offsets.end()), -9 - 1e-9);
}

TEST(AppLaunchBounce, NoTokenOrReducedMeansNoBounce)
{
    AppLaunchBounce bounce;
    QSignalSpy changed(&bounce, &AppLaunchBounce::offsetChanged);
    bounce.setLift(12);
    EXPECT_FALSE(bounce.isActive());
    // The token is kept although reduced holds it back: setReduced(false) below starts the bounce
    // without a new one.
    bounce.update(QUuid::createUuid(), 12, true);
    EXPECT_FALSE(bounce.isActive());
    spinFor(150);
    EXPECT_EQ(bounce.trigger(), 0);
    EXPECT_EQ(bounce.offset(), 0);
    EXPECT_EQ(changed.count(), 0);

    // The dock shows again: the rhythm starts.
    bounce.setReduced(false);
    EXPECT_TRUE(bounce.isActive());
    ASSERT_TRUE(waitUntil([&] { return bounce.offset() < 0; }));
    // Hidden mid-hop: the icon is back in place at once.
    bounce.setReduced(true);
    EXPECT_EQ(bounce.offset(), 0);
    EXPECT_FALSE(bounce.isActive());
    const int hops = bounce.trigger();
    spinFor(150);
    EXPECT_EQ(bounce.offset(), 0);
    EXPECT_EQ(bounce.trigger(), hops);
}

TEST(AppLaunchBounce, AHopUnderWayPlaysToItsEndWhenTheTokenGoes)
{
    AppLaunchBounce bounce;
    bounce.update(QUuid::createUuid(), 10, false);
    ASSERT_TRUE(waitUntil([&] { return bounce.offset() < -2; }));
    const int hops = bounce.trigger();
    // Created in mid-hop, so it counts just the changes from here on.
    QSignalSpy changed(&bounce, &AppLaunchBounce::offsetChanged);
    bounce.setToken(std::nullopt);
    EXPECT_FALSE(bounce.isActive());
    EXPECT_LT(bounce.offset(), 0); // not cut short
    // More than one change means the icon travelled back instead of jumping to 0.
    ASSERT_TRUE(waitUntil([&] { return bounce.offset() == 0 && changed.count() > 1; }));
    spinFor(900); // longer than the rhythm
    EXPECT_EQ(bounce.trigger(), hops);
    EXPECT_EQ(bounce.offset(), 0);
}

TEST(AppLaunchBounce, ANewTokenRestartsTheRhythm)
{
    AppLaunchBounce bounce;
    const QUuid first = QUuid::createUuid();
    bounce.update(first, 10, false);
    ASSERT_TRUE(waitUntil([&] { return bounce.trigger() == 1; }));

    // The same token again changes nothing.
    bounce.update(first, 10, false);
    EXPECT_EQ(bounce.trigger(), 1);

    // A replaced token: the next hop comes after the short first delay, long
    // before the old rhythm's next hop would have.
    bounce.update(QUuid::createUuid(), 10, false);
    // Replacing the token neither resets the count nor adds a hop at once.
    EXPECT_EQ(bounce.trigger(), 1);
    EXPECT_TRUE(waitUntil([&] { return bounce.trigger() == 2; }, 500));
}
