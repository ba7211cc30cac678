/*
 * Checks which click rings are visible at a given moment of a cursor recording. Each row feeds a
 * list of samples, built by click() and move(), to rings() and compares the result in order with
 * the expected progress and position. A ring lives for 0.55 s, and its progress is its age divided
 * by that.
 */
#include "recorder/project/RecorderClickEffect.h"
#include "recorder/project/RecorderTestValues.h"

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using RecorderClickEffect::Ring;
using test::inf;
using test::nan;

// The last two flags are the held button and the click itself. Only a sample with the click flag
// may start a ring.
RecorderCursorSample click(double time, double x = 0.5, double y = 0.5, bool visible = true)
{
    return RecorderCursorSample{time, x, y, visible, true, true};
}

// The click flag stays off even when the button is held, which is how a drag looks in the samples.
RecorderCursorSample move(double time, bool pressed = false)
{
    return RecorderCursorSample{time, 0.1, 0.1, true, pressed, false};
}

struct Expected {
    double progress, x, y;
};

void expectRings(const std::vector<Ring>& actual, const std::vector<Expected>& expected, const char* name)
{
    // The sizes must match before the loop indexes into actual. A failed ASSERT leaves only this
    // helper, so the remaining rows still run.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Progress comes from a division and gets a small tolerance, while the position must be
        // the sample's own, unchanged.
        EXPECT_NEAR(actual[i].progress, expected[i].progress, 1e-12) << name << " ring " << i;
        EXPECT_EQ(actual[i].x, expected[i].x) << name << " ring " << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << name << " ring " << i;
    }
}

// At t = 10 a click at 9.725 is 0.275 s old, so its progress is 0.275 / 0.55 = 0.5. Both ends of
// the window count: age 0 gives 0 and age 0.55 gives 1, while 0.56 gives no ring. At most three
// rings are returned, so of five clicks the two oldest drop out although they are still inside the
// window.
TEST(RecorderClickEffectTest, RingsAliveAtAMoment)
{
    const double t = 10;
    struct Case {
        const char* name;
        std::vector<RecorderCursorSample> samples;
        double time;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"a click at the moment", {move(9), click(t, 0.2, 0.3)}, t, {{0, 0.2, 0.3}}},
        {"a click at the start of the window", {click(t - 0.55, 0.4, 0.6)}, t, {{1, 0.4, 0.6}}},
        {"a click just before the window", {click(t - 0.56)}, t, {}},
        {"a click half way", {click(t - 0.275, 0.7, 0.8)}, t, {{0.5, 0.7, 0.8}}},
        {"clicks after the moment are ignored", {click(t + 0.001), click(t + 0.2)}, t, {}},
        {"a hidden click gives no ring", {click(t - 0.1, 0.5, 0.5, false)}, t, {}},
        {"a held button without a click gives no ring", {move(t - 0.2, true), move(t - 0.1, true)}, t, {}},
        {"five clicks give the three latest, oldest first",
            {click(t - 0.5, 0.1, 0.1), click(t - 0.4, 0.2, 0.2), click(t - 0.3, 0.3, 0.3), click(t - 0.2, 0.4, 0.4),
                click(t - 0.1, 0.5, 0.5)},
            t, {{0.3 / 0.55, 0.3, 0.3}, {0.2 / 0.55, 0.4, 0.4}, {0.1 / 0.55, 0.5, 0.5}}},
        {"three clicks are all kept",
            {click(t - 0.3, 0.3, 0.3), click(t - 0.2, 0.4, 0.4), click(t - 0.1, 0.5, 0.5)}, t,
            {{0.3 / 0.55, 0.3, 0.3}, {0.2 / 0.55, 0.4, 0.4}, {0.1 / 0.55, 0.5, 0.5}}},
        {"older clicks far before the window are skipped",
            {click(1), click(2), click(3), move(9.9), click(t - 0.05, 0.9, 0.1), move(t + 1)}, t,
            {{0.05 / 0.55, 0.9, 0.1}}},
        {"a moment before every sample", {click(5), click(6)}, 1, {}},
        {"no samples", {}, t, {}},
        {"a NaN moment", {click(t)}, nan, {}},
        {"an infinite moment", {click(t)}, inf, {}},
        {"a negative infinite moment", {click(t)}, -inf, {}},
    };
    for (const Case& c : cases)
        expectRings(RecorderClickEffect::rings(c.samples, c.time), c.expected, c.name);
}

TEST(RecorderClickEffectTest, RingsCompareByEveryField)
{
    // Each unequal pair differs in one field only, so a field missing from the comparison is
    // caught.
    EXPECT_EQ((Ring{0.5, 0.1, 0.2}), (Ring{0.5, 0.1, 0.2}));
    EXPECT_NE((Ring{0.5, 0.1, 0.2}), (Ring{0.4, 0.1, 0.2}));
    EXPECT_NE((Ring{0.5, 0.1, 0.2}), (Ring{0.5, 0.2, 0.2}));
    EXPECT_NE((Ring{0.5, 0.1, 0.2}), (Ring{0.5, 0.1, 0.3}));
}

} // namespace
} // namespace pierlane
