// The widget height rule, the concentric corner rule, the palette and the
// environment defaults.
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetStyle.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace pierlane;

namespace {
// Not a number compares false with everything, so an ordinary minimum or maximum check can let it
// slip through. The tables below feed it in on purpose.
constexpr double metricsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

TEST(WidgetMetrics, ResolvedHeightFollowsTheFractionWithinTheInnerHeight)
{
    struct Case {
        double dockHeight, padding, fraction, expected;
    };
    // A fraction that is not finite reads as 0.65 whatever its sign. A dock height or padding that
    // is not a number ends at the floor of 36.
    const std::vector<Case> cases = {
        {64, 8, 1.0, 48},    // the whole inner height
        {64, 8, 0.8, 38.4},  // a share of it
        {64, 8, 0.5, 36},    // read as 0.65: 31.2, raised to 36
        {64, 8, metricsNaN, 36},    // not a number reads as 0.65
        {64, 8, inf, 36},    // nor does infinity count as 1
        {64, 8, -inf, 36},
        {64, 8, 1.2, 48},    // never above the inner height
        {100, 8, 0.7, 58.8}, // inner 84
        {100, 8, 0.6, 54.6}, // 0.65 x 84
        {100, 8, 0.65, 54.6},
        {100, 8, 0.9999, 83.9916},
        {40, 8, 1.0, 36}, // inner 24 raised to 36
        {40, 8, 0.8, 36},
        {40, 8, 0.5, 36},
        {40, 8, metricsNaN, 36},
        {metricsNaN, 8, 1.0, 36},
        {64, metricsNaN, 1.0, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dockHeight << " " << c.padding << " " << c.fraction);
        // Products such as 0.65 x 84 have no exact binary form, so the comparison allows a tiny
        // difference.
        EXPECT_NEAR(WidgetMetrics::resolvedHeight(c.dockHeight, c.padding, c.fraction), c.expected, 1e-9);
    }
    // Infinity is checked outside the table because the difference of two infinities is not a
    // number, which a tolerance cannot judge.
    EXPECT_EQ(WidgetMetrics::resolvedHeight(inf, 8, 1.0), inf);
}

TEST(WidgetMetrics, IsAValueOfHeightAndWidth)
{
    const WidgetMetrics metrics{48, 120};
    EXPECT_EQ(metrics.height, 48);
    EXPECT_EQ(metrics.width, 120);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(metrics, (WidgetMetrics{48, 120}));
    EXPECT_NE(metrics, (WidgetMetrics{120, 48}));
}

// The dock radius is first capped at half the dock height, then the inset, half the difference of
// the heights, is taken off, with zero as the floor. For 48, 64 and 40 the cap gives 32, the inset
// is 8 and the result is 24.
TEST(WidgetStyle, RadiusKeepsCornersConcentricWithTheDock)
{
    struct Case {
        double height, dockHeight, dockRadius, expected;
    };
    const std::vector<Case> cases = {
        {48, 64, 20, 12},  // inset 8
        {48, 64, 40, 24},  // base capped at 32
        {70, 64, 20, 20},  // taller than the dock: no inset
        {48, 64, 0, 0},    // a square dock
        {36, 64, 10, 0},   // inset 14 takes more than the radius
        {64, 64, 20, 20},  // no inset
        {64, 64, 50, 32},  // capped base, no inset
        {20, 64, 30, 8},   // inset 22
        {-10, 64, 20, 0},  // never negative
        {48, metricsNaN, 20, 20}, // inset not a number: nothing taken off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " " << c.dockHeight << " " << c.dockRadius);
        EXPECT_DOUBLE_EQ(WidgetStyle::radius(c.height, c.dockHeight, c.dockRadius), c.expected);
    }
}

TEST(WidgetStyle, TheSeventeenColoursInBothAppearances)
{
    struct Case {
        const char* name;
        // The argument picks the appearance: false is compared with the light value, true with the
        // dark one.
        std::function<QColor(bool)> colour;
        QRgb light;
        QRgb dark;
    };
    // Adapts a colour function without parameters to the table's signature by ignoring the
    // appearance. Such a colour must therefore match in both columns.
    auto fixed = [](QColor (*f)()) { return [f](bool) { return f(); }; };
    // Expected values go through the same float conversion as a colour built from these fractions,
    // so rounding to eight bits cannot cause a mismatch.
    const QRgb mint = QColor::fromRgbF(0.64f, 0.89f, 0.79f).rgba();
    const QRgb amber = QColor::fromRgbF(1.0f, 0.78f, 0.42f).rgba();
    const QRgb coral = QColor::fromRgbF(1.0f, 0.48f, 0.49f).rgba();
    const std::vector<Case> cases = {
        {"surface", fixed(&WidgetStyle::surface), 0xFF111111, 0xFF111111},
        {"inner", fixed(&WidgetStyle::inner), 0xFF181818, 0xFF181818},
        {"control", fixed(&WidgetStyle::control), 0xFF1B1B1B, 0xFF1B1B1B},
        {"hover", fixed(&WidgetStyle::hover), 0xFF1D1D1D, 0xFF1D1D1D},
        {"primary", &WidgetStyle::primary, 0xFF151515, 0xFFF5F5F5},
        {"secondary", &WidgetStyle::secondary, 0xFF3D3D3D, 0xFFA3A3A3},
        {"tertiary", &WidgetStyle::tertiary, 0xFF505050, 0xFF858585},
        {"glassSilver", fixed(&WidgetStyle::glassSilver), 0xFFDADADA, 0xFFDADADA},
        {"border", fixed(&WidgetStyle::border), qRgba(255, 255, 255, 15), qRgba(255, 255, 255, 15)},
        {"blue", fixed(&WidgetStyle::blue), mint, mint},
        {"cyan", fixed(&WidgetStyle::cyan), mint, mint},
        {"green", fixed(&WidgetStyle::green), mint, mint},
        {"orange", fixed(&WidgetStyle::orange), amber, amber},
        {"purple", fixed(&WidgetStyle::purple), 0xFFB693F6, 0xFFB693F6},
        {"red", fixed(&WidgetStyle::red), coral, coral},
        {"surfaceTop", fixed(&WidgetStyle::surfaceTop), 0xFF111111, 0xFF111111},
        {"surfaceBottom", fixed(&WidgetStyle::surfaceBottom), 0xFF111111, 0xFF111111},
    };
    // Stops before the loop if a row is dropped or added without changing the count.
    ASSERT_EQ(cases.size(), 17u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour(false).rgba(), c.light);
        EXPECT_EQ(c.colour(true).rgba(), c.dark);
        EXPECT_EQ(c.colour(false).spec(), QColor::Rgb);
    }
    // The mint's channels as given, and the border's opacity.
    EXPECT_NEAR(WidgetStyle::blue().redF(), 0.64, 1e-4);
    // QColor keeps 16 bits per channel, so a fraction survives to about 0.00002, well inside the
    // tolerance.
    EXPECT_NEAR(WidgetStyle::blue().greenF(), 0.89, 1e-4);
    EXPECT_NEAR(WidgetStyle::blue().blueF(), 0.79, 1e-4);
    // Needs the opacity set as a fraction: 15 of 255, the rounded value in the table, is about
    // 0.0588 and would miss 0.06 by more than the tolerance.
    EXPECT_NEAR(WidgetStyle::border().alphaF(), 0.06, 1e-4);
}

TEST(WidgetStyle, SharedColoursAreTheSameColour)
{
    // QColor equality compares the full 16-bit channels, which is stricter than the eight-bit
    // values in the table above.
    EXPECT_EQ(WidgetStyle::blue(), WidgetStyle::cyan());
    EXPECT_EQ(WidgetStyle::blue(), WidgetStyle::green());
    EXPECT_EQ(WidgetStyle::blue(), DeskToolStyle::accent());
    EXPECT_EQ(WidgetStyle::green(), DeskToolStyle::success());
    EXPECT_EQ(WidgetStyle::orange(), DeskToolStyle::warning());
    EXPECT_EQ(WidgetStyle::red(), DeskToolStyle::error());
    EXPECT_EQ(WidgetStyle::surface(), WidgetStyle::surfaceTop());
    EXPECT_EQ(WidgetStyle::surface(), WidgetStyle::surfaceBottom());
    EXPECT_NE(WidgetStyle::primary(true), WidgetStyle::primary(false));
}

TEST(WidgetEnvironment, DefaultsAreLiveNotSnapshotNotClear)
{
    const WidgetEnvironment environment;
    EXPECT_TRUE(environment.widgetLive);
    EXPECT_FALSE(environment.widgetSnapshot);
    EXPECT_FALSE(environment.musicSurfaceClear);
    EXPECT_FALSE(environment.reduceMotion);
    EXPECT_FALSE(environment.reduceTransparency);
    EXPECT_FALSE(environment.increaseContrast);
    WidgetEnvironment still = environment;
    still.widgetSnapshot = true;
    // One changed flag must be enough to make two environments unequal.
    EXPECT_NE(still, environment);
}
