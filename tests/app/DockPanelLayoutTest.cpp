/*
 * Checks the arithmetic that picks the dock's screen and places its panel there. The functions
 * take plain values and keep no state, so each test is a table of inputs and expected results. The
 * smaller rules come first: screen choice, usable scale, available width and pixel rounding. The
 * panelFrame test then combines the last three into a complete frame.
 */
#include "app/DockPanelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
namespace layout = pierlane::DockPanelLayout;

namespace {

// Screens are compared by identity only and never dereferenced: distinct
// addresses stand in for distinct screens.
const char screenStorage[4] = {};
// Elements of one array have different addresses, which is all that the comparison needs.
const QScreen* const first = reinterpret_cast<const QScreen*>(&screenStorage[0]);
const QScreen* const second = reinterpret_cast<const QScreen*>(&screenStorage[1]);
const QScreen* const third = reinterpret_cast<const QScreen*>(&screenStorage[2]);
// Appears in no screen list below, so it plays a screen that was remembered and has since been
// disconnected.
const QScreen* const gone = reinterpret_cast<const QScreen*>(&screenStorage[3]);

} // namespace

// A remembered screen counts only while it is in the connected list. With second and third
// connected, preferred and last gone and first as primary, all three are passed over and the
// list's first entry, second, is used. An empty list gives null even when all three are known.
TEST(DockPanelLayout, ChoosesThePreferredThenTheLastThenThePrimaryThenTheFirstConnectedScreen)
{
    struct Case {
        const char* name;
        QList<const QScreen*> screens;
        const QScreen* last;
        const QScreen* preferred;
        const QScreen* primary;
        const QScreen* expected;
    };
    const QList<const QScreen*> three{first, second, third};
    const std::vector<Case> cases{
        {"preferred wins over last and primary", three, second, third, first, third},
        {"no preference: the last layout's screen", three, second, nullptr, first, second},
        {"preferred disconnected: the last layout's screen", three, second, gone, first, second},
        {"last disconnected: the primary screen", three, gone, nullptr, second, second},
        {"preferred and last disconnected: the primary screen", three, gone, gone, third, third},
        {"first layout, no preference: the primary screen", three, nullptr, nullptr, second, second},
        {"primary disconnected too: the first screen", {second, third}, gone, gone, first, second},
        {"nothing known: the first screen", {third, first}, nullptr, nullptr, nullptr, third},
        {"no screen at all", {}, first, first, first, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout::chooseScreen(c.screens, c.last, c.preferred, c.primary), c.expected) << c.name;
}

TEST(DockPanelLayout, UsesAScaleOnlyWhenItIsPositiveNormalAndFinite)
{
    const double subnormal = std::numeric_limits<double>::denorm_min();
    // A type without subnormal numbers would return its smallest normal value from denorm_min(),
    // and the last row would then test the wrong kind of number.
    ASSERT_TRUE(std::fpclassify(subnormal) == FP_SUBNORMAL);
    const struct {
        double scale;
        double expected;
    } cases[] = {
        {2, 2},
        {1.5, 1.5},
        {0.5, 0.5},
        {0, 1},
        {-0.0, 1},
        {-1, 1},
        {-2, 1},
        {std::numeric_limits<double>::infinity(), 1},
        {-std::numeric_limits<double>::infinity(), 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {subnormal, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::roundingScale(c.scale), c.expected) << c.scale;
}

// The floor takes over below a width of 132: 133 - 32 = 101 is used, while 120 - 32 = 88 becomes
// 100. On a screen narrower than 100 the result is therefore wider than the screen.
TEST(DockPanelLayout, LeavesThirtyTwoPointsOfTheScreenButNeverLessThanAHundred)
{
    const struct {
        double screenWidth;
        double expected;
    } cases[] = {{1440, 1408}, {132, 100}, {133, 101}, {120, 100}, {50, 100}, {0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(layout::availableWidth(c.screenWidth), c.expected) << c.screenWidth;
}

// The value is multiplied by the scale, rounded to a whole pixel and divided again. A value
// already on the grid keeps its place, as 1/3 does at scale 3, where it is exactly one pixel.
TEST(DockPanelLayout, RoundsToThePixelGridWithHalvesAwayFromZero)
{
    const struct {
        double value;
        double scale;
        double expected;
    } cases[] = {
        {269.85, 2, 270},  // 539.7 -> 540
        {900.3, 2, 900.5}, // 1800.6 -> 1801
        {900.25, 2, 900.5}, // 1800.5 -> 1801, a half goes up
        {-0.25, 2, -0.5},   // -0.5 -> -1, a half goes away from zero
        {10.5, 1, 11},
        {-10.5, 1, -11},
        {10.4, 1, 10},
        {1.0 / 3, 3, 1.0 / 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(layout::roundToPixelGrid(c.value, c.scale), c.expected) << c.value << " at " << c.scale;
}

// Width is held between 1 and the available width, and height is at least 1, before the panel is
// centred. On a screen 1000 wide an endless width becomes 968 and x is (1000 - 968) / 2 = 16; a
// missing width becomes 1 and x is 999 / 2 = 499.5, rounded to 500. The offset screen adds its own
// origin: 1440 + (1920 - 1000) / 2 = 1900.
TEST(DockPanelLayout, CentresThePanelOnTheScreenAndRestsItOnTheBottomEdgeOfTheFullFrame)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        layout::ScreenGeometry screen;
        double compositionWidth;
        double configurationHeight;
        QRectF expected;
        double expectedAvailable;
    };
    // In the last row 63.3 becomes 126.6 pixels at 2x, rounds to 127 and gives a height of 63.5.
    // The top then follows from the rounded height, 800 - 63.5 = 736.5; taken from the unrounded
    // one, the panel could miss the edge.
    const std::vector<Case> cases{
        // Unrounded x 269.85; the width 900.3 rounds to 900.5 on a 2x grid.
        {"worked example", {QRectF(0, 0, 1440, 900), 2}, 900.3, 64, QRectF(270, 836, 900.5, 64), 1408},
        {"same on a 1x grid", {QRectF(0, 0, 1440, 900), 1}, 900.3, 64, QRectF(270, 836, 900, 64), 1408},
        {"a bad scale rounds as 1x", {QRectF(0, 0, 1440, 900), nan}, 900.3, 64, QRectF(270, 836, 900, 64), 1408},
        {"a zero scale rounds as 1x", {QRectF(0, 0, 1440, 900), 0}, 900.3, 64, QRectF(270, 836, 900, 64), 1408},
        {"too wide: held to the available width", {QRectF(0, 0, 1440, 900), 2}, 5000, 64, QRectF(16, 836, 1408, 64), 1408},
        {"narrow screen: the panel may use 100", {QRectF(0, 0, 120, 800), 1}, 500, 60, QRectF(10, 740, 100, 60), 100},
        {"narrow screen, narrow dock", {QRectF(0, 0, 120, 800), 1}, 80, 60, QRectF(20, 740, 80, 60), 100},
        // x 499.5 is a half: it rounds away from zero.
        {"no width: 1 point wide", {QRectF(0, 0, 1000, 800), 1}, 0, 60, QRectF(500, 740, 1, 60), 968},
        {"a width that is not a number: 1 point", {QRectF(0, 0, 1000, 800), 1}, nan, 60, QRectF(500, 740, 1, 60), 968},
        {"an endless width: the available width", {QRectF(0, 0, 1000, 800), 1}, inf, 60, QRectF(16, 740, 968, 60), 968},
        {"no height: 1 point high", {QRectF(0, 0, 1000, 800), 1}, 400, 0.2, QRectF(300, 799, 400, 1), 968},
        {"a height that is not a number: 1 point", {QRectF(0, 0, 1000, 800), 1}, 400, nan, QRectF(300, 799, 400, 1), 968},
        // A second screen to the right and lower down: its own frame counts.
        {"offset screen", {QRectF(1440, 100, 1920, 1080), 1}, 1000, 70, QRectF(1900, 1110, 1000, 70), 1888},
        // The height rounds on the grid and the panel still touches the edge.
        {"fractional height", {QRectF(0, 0, 1000, 800), 2}, 400, 63.3, QRectF(300, 736.5, 400, 63.5), 968},
    };
    for (const Case& c : cases) {
        const layout::PanelFrame result = layout::panelFrame(c.screen, c.compositionWidth, c.configurationHeight);
        // Compared with a tolerance of a few units in the last place, because scaling back from
        // the grid can leave a tiny error.
        EXPECT_DOUBLE_EQ(result.frame.x(), c.expected.x()) << c.name;
        EXPECT_DOUBLE_EQ(result.frame.y(), c.expected.y()) << c.name;
        EXPECT_DOUBLE_EQ(result.frame.width(), c.expected.width()) << c.name;
        EXPECT_DOUBLE_EQ(result.frame.height(), c.expected.height()) << c.name;
        // QRectF::bottom() is y plus height, without the offset of one that QRect has, so the two
        // edges can be compared directly. This holds for every row, including those with a bad
        // scale or height.
        EXPECT_DOUBLE_EQ(result.frame.bottom(), c.screen.frame.bottom()) << c.name << ": rests on the bottom edge";
        EXPECT_EQ(result.availableWidth, c.expectedAvailable) << c.name;
    }
}
