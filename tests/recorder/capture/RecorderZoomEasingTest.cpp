/*
 * Pins the zoom easings: their raw texts, the order they are offered in and the values of their
 * curves. Sample points fix each curve's shape and its answer to unusable input, and a fine sweep
 * then covers the stretches between the samples, where a curve could still dip or overshoot.
 */
#include "recorder/capture/RecorderZoomEasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {
constexpr double easingNan = std::numeric_limits<double>::quiet_NaN();
constexpr double easingInfinity = std::numeric_limits<double>::infinity();
} // namespace

TEST(RecorderZoomEasing, RawValuesMatchExactlyInTheOfferedOrder)
{
    const std::vector<RecorderZoomEasing> offered{RecorderZoomEasing::smooth, RecorderZoomEasing::snappy,
                                                  RecorderZoomEasing::cinematic, RecorderZoomEasing::linear};
    EXPECT_EQ(allCases<RecorderZoomEasing>(), offered);

    struct Case {
        const char* text;
        std::optional<RecorderZoomEasing> expected;
    };
    // Matching is exact: case counts, and "Smooth " with a trailing space is refused, so nothing
    // is trimmed or folded.
    const std::vector<Case> cases{
        {"Smooth", RecorderZoomEasing::smooth},
        {"Snappy", RecorderZoomEasing::snappy},
        {"Cinematic", RecorderZoomEasing::cinematic},
        {"Linear", RecorderZoomEasing::linear},
        {"smooth", std::nullopt},
        {"LINEAR", std::nullopt},
        {"Smooth ", std::nullopt},
        {"", std::nullopt},
        {"Bouncy", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fromRawValue<RecorderZoomEasing>(QString::fromLatin1(c.text)), c.expected);
        if (c.expected) {
            EXPECT_EQ(rawValue(*c.expected), QString::fromLatin1(c.text));
        }
    }
}

TEST(RecorderZoomEasing, CurvesHaveTheirShapes)
{
    struct Case {
        RecorderZoomEasing easing;
        double t;
        double expected;
        double tolerance;
    };
    // Finite input is limited to 0 to 1 first, so 1.7 gives 1 and -0.2 gives 0. Positive infinity
    // gives 0, not 1, so it must be caught before that limit applies. Smoothstep is t * t * (3 -
    // 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625. The cinematic values at 0.25 and 0.75 add up to
    // 1, which is the symmetry about the middle.
    const std::vector<Case> cases{
        // Out of range and unusable inputs, for every curve.
        {RecorderZoomEasing::smooth, easingNan, 0, 0},
        {RecorderZoomEasing::snappy, easingNan, 0, 0},
        {RecorderZoomEasing::cinematic, easingNan, 0, 0},
        {RecorderZoomEasing::linear, easingNan, 0, 0},
        {RecorderZoomEasing::smooth, easingInfinity, 0, 0},
        {RecorderZoomEasing::linear, -easingInfinity, 0, 0},
        {RecorderZoomEasing::smooth, 1.7, 1, 0},
        {RecorderZoomEasing::snappy, 1.7, 1, 0},
        {RecorderZoomEasing::cinematic, 1.7, 1, 0},
        {RecorderZoomEasing::linear, 1.7, 1, 0},
        {RecorderZoomEasing::smooth, -0.2, 0, 0},
        {RecorderZoomEasing::snappy, -0.2, 0, 0},
        {RecorderZoomEasing::cinematic, -0.2, 0, 0},
        {RecorderZoomEasing::linear, -0.2, 0, 0},
        // The ends.
        {RecorderZoomEasing::snappy, 0, 0, 0},
        {RecorderZoomEasing::snappy, 1, 1, 0},
        {RecorderZoomEasing::cinematic, 0, 0, 0},
        {RecorderZoomEasing::cinematic, 1, 1, 0},
        // Smoothstep.
        {RecorderZoomEasing::smooth, 0.5, 0.5, 1e-12},
        {RecorderZoomEasing::smooth, 0.25, 0.15625, 1e-12},
        {RecorderZoomEasing::smooth, 0.75, 0.84375, 1e-12},
        // A fast start with a long gentle end.
        {RecorderZoomEasing::snappy, 0.1, 0.49439, 1e-4},
        {RecorderZoomEasing::snappy, 0.25, 0.82562, 1e-4},
        {RecorderZoomEasing::snappy, 0.5, 0.97178, 1e-4},
        {RecorderZoomEasing::snappy, 0.75, 0.99768, 1e-4},
        // Slow at both ends and symmetric about the middle.
        {RecorderZoomEasing::cinematic, 0.25, 0.07080, 1e-4},
        {RecorderZoomEasing::cinematic, 0.5, 0.5, 1e-9},
        {RecorderZoomEasing::cinematic, 0.75, 0.92920, 1e-4},
        {RecorderZoomEasing::cinematic, 0.1, 0.00894, 1e-4},
        {RecorderZoomEasing::linear, 0.3, 0.3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.easing).toStdString() << " at " << c.t);
        // A tolerance of 0 asks for the exact value. It is used for the limits, the ends and the
        // linear curve; the looser rows compare against rounded figures or allow for rounding in
        // the calculation.
        EXPECT_NEAR(curve(c.easing, c.t), c.expected, c.tolerance);
    }
}

TEST(RecorderZoomEasing, EveryCurveNeverDecreases)
{
    for (RecorderZoomEasing easing : {RecorderZoomEasing::smooth, RecorderZoomEasing::snappy,
                                      RecorderZoomEasing::cinematic, RecorderZoomEasing::linear}) {
        SCOPED_TRACE(rawValue(easing).toStdString());
        double previous = curve(easing, 0.0);
        for (int step = 1; step <= 1000; ++step) {
            // Dividing the step afresh avoids the error that adding 0.001 a thousand times would
            // build up, and makes the last point exactly 1.
            const double value = curve(easing, step / 1000.0);
            // Equal neighbours are allowed, so a curve may be flat but not fall, even by a
            // rounding error. A failed ASSERT leaves the test, so the curves after it aren't swept
            // in that run.
            ASSERT_GE(value, previous) << "at " << step / 1000.0;
            ASSERT_LE(value, 1.0);
            previous = value;
        }
    }
}
