// Where the floating music player is placed and how it is resized, on
// rectangles in Qt's coordinates (top-left origin, y downward).
#include "music/DetachedMusicPlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

using namespace pierlane;

namespace {

// Feeds the cases in which a rectangle has a coordinate that is no number; such a rectangle must
// be refused or ignored, not carried into the result.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One call of frame(): the remembered frame, the anchor and the usable screen area go in. An
// expected value of nullopt means that the area has no room or is invalid, so that no frame may be
// returned.
struct PlacementFrameCase {
    const char* name;
    std::optional<QRectF> previous;
    std::optional<QRectF> anchor;
    QRectF visibleFrame;
    std::optional<QRectF> expected;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// struct. A failing case is then printed by its name.
void PrintTo(const PlacementFrameCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlacementFrame : public ::testing::TestWithParam<PlacementFrameCase> {};

TEST_P(PlacementFrame, ChoosesAndClampsTheCollapsedFrame)
{
    const PlacementFrameCase& c = GetParam();
    // Whole optionals are compared, so a case fails both when a frame is wrong and when one is
    // returned where none is expected.
    EXPECT_EQ(DetachedMusicPlacement::frame(c.previous, c.anchor, c.visibleFrame), c.expected);
}

// With a margin of 12 the inset area runs from 12 to 1428 across and from 12 to 863 down. A panel
// 396 wide and flush right therefore starts at 1428 - 396 = 1032, and one 236 high can start no
// lower than 863 - 236 = 627.
const QRectF laptop(0, 0, 1440, 875);

// A usable previous frame wins over the anchor, and the result is clamped last. The low anchor
// ends at 840 and asks for 852, which is clamped to 627. The tall previous frame ends at 100 + 500
// = 600, so the collapsed one starts at 600 - 236 = 364. In the tiny area the margin is a quarter
// of the shorter side, 7.5, which leaves 40 - 15 = 25 by 30 - 15 = 15; the panel fills that
// height, so the extra 12 below the top is clamped away.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementFrame,
    ::testing::Values(
        // Flush with the right of the inset area, 12 below its top.
        PlacementFrameCase{"firstWithoutAnchor", std::nullopt, std::nullopt, laptop, QRectF(1032, 24, 396, 236)},
        // The anchor's bottom edge at 35: the panel's top edge 12 below it.
        PlacementFrameCase{"firstBelowTheAnchor", std::nullopt, QRectF(620, 0, 200, 35), laptop,
                           QRectF(1032, 47, 396, 236)},
        PlacementFrameCase{"anAnchorLowDownIsClampedIntoTheArea", std::nullopt, QRectF(620, 800, 200, 40), laptop,
                           QRectF(1032, 627, 396, 236)},
        PlacementFrameCase{"anInvalidAnchorCountsAsNone", std::nullopt, QRectF(nan, 0, 200, 35), laptop,
                           QRectF(1032, 24, 396, 236)},
        PlacementFrameCase{"anAnchorOfNegativeSizeCountsAsNone", std::nullopt, QRectF(620, 0, 200, -35), laptop,
                           QRectF(1032, 24, 396, 236)},
        // The remembered frame's bottom-left corner stays.
        PlacementFrameCase{"previousKeepsItsBottomLeft", QRectF(100, 300, 396, 236), QRectF(620, 0, 200, 35), laptop,
                           QRectF(100, 300, 396, 236)},
        PlacementFrameCase{"aTallPreviousKeepsItsBottomLeft", QRectF(100, 100, 396, 500), std::nullopt, laptop,
                           QRectF(100, 364, 396, 236)},
        PlacementFrameCase{"aPreviousOffScreenIsClamped", QRectF(2000, -500, 396, 236), std::nullopt, laptop,
                           QRectF(1032, 12, 396, 236)},
        PlacementFrameCase{"anInvalidPreviousIsPlacedAfresh", QRectF(inf, 300, 396, 236), QRectF(620, 0, 200, 35),
                           laptop, QRectF(1032, 47, 396, 236)},
        PlacementFrameCase{"aSecondScreenToTheRight", std::nullopt, std::nullopt, QRectF(1440, 30, 1920, 1050),
                           QRectF(2952, 54, 396, 236)},
        // A quarter of 100 is 25: the margin stays 12.
        PlacementFrameCase{"small", std::nullopt, std::nullopt, QRectF(0, 0, 300, 100), QRectF(12, 12, 276, 76)},
        // A quarter of 30 is 7.5.
        PlacementFrameCase{"tiny", std::nullopt, std::nullopt, QRectF(0, 0, 40, 30), QRectF(7.5, 7.5, 25, 15)},
        PlacementFrameCase{"tinier", std::nullopt, std::nullopt, QRectF(0, 0, 40, 20), QRectF(5, 5, 30, 10)},
        PlacementFrameCase{"zeroHeight", std::nullopt, std::nullopt, QRectF(0, 0, 1440, 0), std::nullopt},
        PlacementFrameCase{"zeroWidth", std::nullopt, std::nullopt, QRectF(0, 0, 0, 875), std::nullopt},
        PlacementFrameCase{"negativeSize", std::nullopt, std::nullopt, QRectF(0, 0, -1440, 875), std::nullopt},
        PlacementFrameCase{"notANumber", std::nullopt, std::nullopt, QRectF(0, nan, 1440, 875), std::nullopt},
        PlacementFrameCase{"infinite", std::nullopt, std::nullopt, QRectF(0, 0, inf, 875), std::nullopt}),
    [](const ::testing::TestParamInfo<PlacementFrameCase>& info) { return std::string(info.param.name); });

// One call of resized(): expanded picks the target height, 500 when true and 236 when false,
// before the area limits it. There is no anchor here, since the current frame alone gives the
// position.
struct PlacementResizeCase {
    const char* name;
    QRectF frame;
    bool expanded;
    QRectF visibleFrame;
    std::optional<QRectF> expected;
};

void PrintTo(const PlacementResizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlacementResize : public ::testing::TestWithParam<PlacementResizeCase> {};

TEST_P(PlacementResize, KeepsTheTopLeftCornerInsideTheArea)
{
    const PlacementResizeCase& c = GetParam();
    // The current frame's top-left corner is kept unless the new size would cross the inset area's
    // edge.
    EXPECT_EQ(DetachedMusicPlacement::resized(c.frame, c.expanded, c.visibleFrame), c.expected);
}

// The margin here is 12 for small areas too, unlike in frame(). Opening near the bottom moves the
// top edge from 600 to 875 - 12 - 500 = 363. A 40 by 30 area leaves 40 - 24 = 16 by 30 - 24 = 6,
// whereas a height of 20 leaves 20 - 24 = -4, so the answer is nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementResize,
    ::testing::Values(
        PlacementResizeCase{"opensDownward", QRectF(1032, 24, 396, 236), true, laptop, QRectF(1032, 24, 396, 500)},
        PlacementResizeCase{"closesUpward", QRectF(100, 100, 396, 500), false, laptop, QRectF(100, 100, 396, 236)},
        // Near the bottom the tall panel moves up to fit.
        PlacementResizeCase{"opensNearTheBottom", QRectF(100, 600, 396, 236), true, laptop,
                            QRectF(100, 363, 396, 500)},
        PlacementResizeCase{"aShortScreenLimitsTheHeight", QRectF(100, 100, 396, 236), true, QRectF(0, 0, 800, 300),
                            QRectF(100, 12, 396, 276)},
        PlacementResizeCase{"aNarrowScreenLimitsTheWidth", QRectF(0, 50, 396, 236), false, QRectF(0, 0, 300, 875),
                            QRectF(12, 50, 276, 236)},
        PlacementResizeCase{"smallKeepsItsSize", QRectF(12, 12, 276, 76), false, QRectF(0, 0, 300, 100),
                            QRectF(12, 12, 276, 76)},
        PlacementResizeCase{"tinyShrinksByTheFixedMargin", QRectF(7.5, 7.5, 25, 15), false, QRectF(0, 0, 40, 30),
                            QRectF(12, 12, 16, 6)},
        PlacementResizeCase{"noRoomLeft", QRectF(5, 5, 30, 10), false, QRectF(0, 0, 40, 20), std::nullopt},
        PlacementResizeCase{"anInvalidFrame", QRectF(nan, 5, 30, 10), false, laptop, std::nullopt},
        PlacementResizeCase{"aFrameOfNegativeSize", QRectF(5, 5, -30, 10), true, laptop, std::nullopt},
        PlacementResizeCase{"anEmptyArea", QRectF(5, 5, 30, 10), true, QRectF(0, 0, 1440, 0), std::nullopt},
        PlacementResizeCase{"anInvalidArea", QRectF(5, 5, 30, 10), true, QRectF(0, 0, inf, 875), std::nullopt}),
    [](const ::testing::TestParamInfo<PlacementResizeCase>& info) { return std::string(info.param.name); });

} // namespace
