/*
 * Checks how the notch's frame, header height and cutout width are computed, with tables of inputs
 * and expected numbers. The first table starts from a display and its housing and calls
 * NotchGeometry::resolve. The later ones take a finished geometry and check what widening it for a
 * passing state, or heightening it for reading, does to the frame. Each row is a plain struct that
 * holds both the inputs and the expected result, so a new case needs a row and no new code. No
 * state is shared between rows beyond constants.
 */
#include "notch/NotchGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace pierlane;

namespace {

// Fed in to check that input which is not a finite number falls back to a usable value. A NaN is
// unequal even to itself, so an expected NaN needs notchSameNumber rather than a plain comparison.
constexpr double notchGeoNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double notchGeoInf = std::numeric_limits<double>::infinity();

// A laptop-style display placed right of another one, so that the frame's
// origin is not the origin of the desktop.
const QRectF notchLaptopScreen(1920, 0, 1512, 982);
// A display without a camera housing, as every display here is.
const QRectF notchPlainScreen(0, 0, 1920, 1080);

// One call of resolve: the fields from screen to heightAdjustment are its arguments, and frame,
// header and cutoutWidth are what must come back. The rows are written as positional initialisers,
// so the order of the fields matters: two neighbouring doubles swapped here would still compile.
struct NotchResolveCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    std::string name;
    QRectF screen;
    double safeTop;
    double cutout;
    bool expanded;
    // Sets the grid for snapping: 1 snaps to whole points and 2 to half points. The plain frame at
    // rest on a display 1001 wide starts at 500.5 - 42 = 458.5, which stays at scale 2 and becomes
    // 459 at scale 1.
    double scale;
    bool activity;
    double widthAdjustment;
    // Added to the open width of 432 after being limited to the range from -40 to 120, so an
    // adjustment of 500 gives 552 and one of -500 gives 392.
    double heightAdjustment;
    QRectF frame;
    double header;
    // The width the result reports, which differs from the cutout passed in when the housing does
    // not count: 185 without a top inset comes back as 0.
    double cutoutWidth;
};

class NotchResolveTable : public testing::TestWithParam<NotchResolveCase> {};

// The open height is the header plus 196. Over a housing the header is the inset of 32 plus 2, so
// 34 + 196 = 230; without an inset it is 28, so 28 + 196 = 224. At rest the header is as high as
// the frame itself. Activity widens the resting frame on both sides of the same centre, from 185
// to 257 over a housing and from 84 to 132 without one.
TEST_P(NotchResolveTable, ResolvesTheFrame)
{
    const NotchResolveCase& c = GetParam();
    // Each row runs twice against the same expected numbers, because hovering must not move or
    // resize the frame.
    for (bool hovered : {false, true}) {
        const NotchGeometry g = NotchGeometry::resolve(c.screen, c.safeTop, c.cutout, c.expanded, c.scale, c.activity,
                                                       hovered, c.widthAdjustment, c.heightAdjustment);
        EXPECT_DOUBLE_EQ(g.frame.x(), c.frame.x()) << "hovered " << hovered;
        EXPECT_DOUBLE_EQ(g.frame.y(), c.frame.y());
        EXPECT_DOUBLE_EQ(g.frame.width(), c.frame.width());
        EXPECT_DOUBLE_EQ(g.frame.height(), c.frame.height());
        // The header is checked apart from the frame since the two are limited differently: on the
        // display 150 high the open frame shrinks to 150 while the header stays at 28.
        EXPECT_DOUBLE_EQ(g.headerHeight, c.header);
        EXPECT_DOUBLE_EQ(g.cutoutWidth, c.cutoutWidth);
    }
}

// Mid x of notchLaptopScreen is 1920 + 756 = 2676; of notchPlainScreen 960.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchResolveTable,
    testing::Values(
        // Exactly over the housing: not snapped, even at half a point.
        NotchResolveCase{"HousingRest", notchLaptopScreen, 32, 185, false, 2, false, 0, 0,
                         QRectF(2676 - 92.5, 0, 185, 32), 32, 185},
        NotchResolveCase{"HousingRestScaleOne", notchLaptopScreen, 32, 185, false, 1, false, 0, 0,
                         QRectF(2676 - 92.5, 0, 185, 32), 32, 185},
        NotchResolveCase{"HousingOpen", notchLaptopScreen, 32, 185, true, 2, false, 0, 0,
                         QRectF(2676 - 216, 0, 432, 230), 34, 185},
        NotchResolveCase{"HousingOpenLargest", notchLaptopScreen, 32, 185, true, 2, false, 120, 120,
                         QRectF(2676 - 276, 0, 552, 350), 34, 185},
        NotchResolveCase{"HousingOpenNarrowest", notchLaptopScreen, 32, 185, true, 2, false, -40, 0,
                         QRectF(2676 - 196, 0, 392, 230), 34, 185},
        // Adjustments beyond their limits are clamped; negative height counts as 0.
        NotchResolveCase{"AdjustmentsClamped", notchLaptopScreen, 32, 185, true, 2, false, 500, 900,
                         QRectF(2676 - 276, 0, 552, 350), 34, 185},
        NotchResolveCase{"AdjustmentsLowClamped", notchLaptopScreen, 32, 185, true, 2, false, -500, -30,
                         QRectF(2676 - 196, 0, 392, 230), 34, 185},
        NotchResolveCase{"AdjustmentsNotFinite", notchLaptopScreen, 32, 185, true, 2, false, notchGeoNaN, notchGeoInf,
                         QRectF(2676 - 216, 0, 432, 230), 34, 185},
        NotchResolveCase{"HousingActivity", notchLaptopScreen, 32, 185, false, 2, true, 0, 0,
                         QRectF(2676 - 128.5, 0, 257, 32), 32, 185},
        // Adjustments only change the open panel.
        NotchResolveCase{"HousingActivityIgnoresAdjustments", notchLaptopScreen, 32, 185, false, 2, true, 100, 100,
                         QRectF(2676 - 128.5, 0, 257, 32), 32, 185},
        NotchResolveCase{"PlainRest", notchPlainScreen, 0, 0, false, 1, false, 0, 0, QRectF(918, 0, 84, 28), 28, 0},
        NotchResolveCase{"PlainActivity", notchPlainScreen, 0, 0, false, 1, true, 0, 0, QRectF(894, 0, 132, 28), 28,
                         0},
        NotchResolveCase{"PlainOpen", notchPlainScreen, 0, 0, true, 1, false, 0, 0, QRectF(744, 0, 432, 224), 28, 0},
        // A housing width without a top inset counts as no housing.
        NotchResolveCase{"WidthWithoutInset", notchPlainScreen, 0, 185, false, 1, false, 0, 0,
                         QRectF(918, 0, 84, 28), 28, 0},
        NotchResolveCase{"InsetInfinite", notchPlainScreen, notchGeoInf, 185, false, 1, false, 0, 0,
                         QRectF(918, 0, 84, 28), 28, 0},
        NotchResolveCase{"InsetNaN", notchPlainScreen, notchGeoNaN, 185, true, 1, false, 0, 0,
                         QRectF(744, 0, 432, 224), 28, 0},
        // A housing of not-a-number width inside a real inset: no housing,
        // but the inset still lifts the band.
        NotchResolveCase{"HousingWidthNaN", notchPlainScreen, 32, notchGeoNaN, false, 1, false, 0, 0,
                         QRectF(918, 0, 84, 32), 32, 0},
        // Snapping: a mid x on half a pixel rounds away from zero at scale 1,
        // stays at scale 2; a scale of 0 or NaN snaps as 1.
        NotchResolveCase{"RoundAwayFromZero", QRectF(0, 0, 1001, 800), 0, 0, false, 1, false, 0, 0,
                         QRectF(459, 0, 84, 28), 28, 0},
        NotchResolveCase{"HalfPixelAtScaleTwo", QRectF(0, 0, 1001, 800), 0, 0, false, 2, false, 0, 0,
                         QRectF(458.5, 0, 84, 28), 28, 0},
        NotchResolveCase{"ScaleZero", QRectF(0, 0, 1001, 800), 0, 0, false, 0, false, 0, 0, QRectF(459, 0, 84, 28), 28,
                         0},
        NotchResolveCase{"ScaleNaN", QRectF(0, 0, 1001, 800), 0, 0, false, notchGeoNaN, false, 0, 0,
                         QRectF(459, 0, 84, 28), 28, 0},
        // Open height 32 + 2 + 196 + 0.3 = 230.3 ceiled to 230.5 at scale 2;
        // width 432 + 0.3 floored to 432.
        NotchResolveCase{"OpenSnapsOutward", notchPlainScreen, 32, 0, true, 2, false, 0.3, 0.3,
                         QRectF(960 - 216, 0, 432, 230.5), 34, 0},
        // A display narrower and shorter than the panel: the display's size.
        NotchResolveCase{"NarrowDisplay", QRectF(100, 50, 300, 150), 0, 0, true, 1, false, 0, 0,
                         QRectF(100, 50, 300, 150), 28, 0},
        NotchResolveCase{"NarrowDisplayActivity", QRectF(0, 0, 100, 20), 0, 0, false, 1, true, 0, 0,
                         QRectF(0, 0, 100, 20), 20, 0},
        // An inset beyond the display's height is clamped to it.
        NotchResolveCase{"InsetTallerThanDisplay", QRectF(0, 0, 400, 30), 50, 100, false, 1, false, 0, 0,
                         QRectF(150, 0, 100, 30), 30, 100}),
    [](const testing::TestParamInfo<NotchResolveCase>& info) { return info.param.name; });

// The displays in the table above start at or near the top of the desktop, so a frame placed at y
// 0 by mistake could pass most of its rows. Here the display starts at 1080 and such a frame would
// fail.
TEST(NotchGeometry, PanelHangsFromTheTopOfItsDisplay)
{
    // A display below another one: the panel's top is that display's top.
    const QRectF lower(0, 1080, 1920, 1200);
    for (bool expanded : {false, true}) {
        const NotchGeometry g = NotchGeometry::resolve(lower, 0, 0, expanded, 1, false, false, 0, 0);
        EXPECT_DOUBLE_EQ(g.frame.top(), 1080);
        // Guards against a height measured from the desktop's origin: at rest the bottom is 1080 +
        // 28 = 1108 and open it is 1080 + 224 = 1304, both well above 2280.
        EXPECT_LT(g.frame.bottom(), lower.bottom());
    }
}

// One widening of a ready-made geometry. The base is given directly and not resolved first, so a
// row can hold frames and cutouts that suit the check, such as a negative or NaN cutout.
struct NotchDerivedCase {
    std::string name;
    NotchGeometry base;
    QRectF screen;
    int operation; // 0 agents, 1 feedback, 2 audio, 3 drop
    // Read by the feedback operation alone; the other rows leave it at 0.
    double extra;
    double width;
    // The expected middle of the widened frame. It tells the two centring rules apart: agents and
    // drop use the middle of the display, feedback and audio the middle of the base frame.
    double centreX;
};

class NotchDerivedTable : public testing::TestWithParam<NotchDerivedCase> {};

// Maps a row's number to the method it tests, so that one test body serves four operations. The
// numbers must stay in step with the list at the operation field; a number other than 0, 1 or 2
// lands in the drop branch.
NotchGeometry notchApplyDerived(const NotchDerivedCase& c, bool active)
{
    switch (c.operation) {
    case 0:
        return c.base.withCompactAgents(c.screen, active);
    case 1:
        return c.base.withHorizontalFeedback(c.screen, active, c.extra);
    case 2:
        return c.base.withAudioHUD(c.screen, active);
    default:
        return c.base.withFileDropTarget(c.screen, active);
    }
}

// Equal numbers, or both not-a-number.
bool notchSameNumber(double a, double b)
{
    // A plain a == b is false when both are NaN, which would fail the row whose cutout is NaN
    // although the value was passed through untouched.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Every operation is held to the same contract: inactive it hands back the base, active it may
// change the x and width of the frame and nothing else.
TEST_P(NotchDerivedTable, WidensOnlyWhenActive)
{
    const NotchDerivedCase& c = GetParam();
    const NotchGeometry unchanged = notchApplyDerived(c, false);
    // Comparing two QRectF values allows for tiny rounding differences, unlike the exact
    // comparison of the header on the next line.
    EXPECT_EQ(unchanged.frame, c.base.frame);
    EXPECT_EQ(unchanged.headerHeight, c.base.headerHeight);
    EXPECT_TRUE(notchSameNumber(unchanged.cutoutWidth, c.base.cutoutWidth));

    const NotchGeometry g = notchApplyDerived(c, true);
    EXPECT_DOUBLE_EQ(g.frame.width(), c.width);
    // The middle is compared rather than the left edge, so a row states its centring rule
    // directly: 316 is 100 + 432 / 2 for the off-centre frame, and 960 is the middle of the
    // display.
    EXPECT_DOUBLE_EQ(g.frame.center().x(), c.centreX);
    EXPECT_DOUBLE_EQ(g.frame.top(), c.base.frame.top());
    EXPECT_DOUBLE_EQ(g.frame.height(), c.base.frame.height());
    EXPECT_DOUBLE_EQ(g.headerHeight, c.base.headerHeight);
    // The cutout is passed through as it came, even where the width treats it as 0: a base cutout
    // of -30 stays -30 while the audio width is worked out without it.
    EXPECT_TRUE(notchSameNumber(g.cutoutWidth, c.base.cutoutWidth));
}

// An off-centre frame shows which operations centre on the display and
// which on the frame itself.
const NotchGeometry notchOffCentreOpen{QRectF(100, 0, 432, 230), 34, 185};
// Already centred on the plain display, 918 + 42 = 960, so rows using it check the width and
// cannot tell the centring rules apart.
const NotchGeometry notchPlainRest{QRectF(918, 0, 84, 28), 28, 0};
// Wider than the 252 a drop target asks for and centred at 950, so its row shows that the width is
// kept while the frame still moves to 960.
const NotchGeometry notchWideRest{QRectF(800, 0, 300, 28), 28, 0};

// Audio is 164 plus the cutout: 185 + 164 = 349, even though the frame was 432 wide, and a
// negative or NaN cutout counts as 0. Drop is 168 more than a resting frame, 84 + 168 = 252 and
// 185 + 168 = 353, but does not narrow a wider one. Feedback adds its extra, 432 + 60 = 492, with
// a negative or NaN extra counted as 0. Agents and feedback are also shown to stop at the width of
// the display.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchDerivedTable,
    testing::Values(
        NotchDerivedCase{"AgentsPlain", notchPlainRest, notchPlainScreen, 0, 0, 212, 960},
        NotchDerivedCase{"AgentsHousing", notchOffCentreOpen, notchPlainScreen, 0, 0, 432, 960},
        NotchDerivedCase{"AgentsHousingNarrow", NotchGeometry{QRectF(100, 0, 185, 32), 32, 185}, notchPlainScreen, 0,
                         0, 385, 960},
        NotchDerivedCase{"AgentsCappedByDisplay", notchPlainRest, QRectF(0, 0, 150, 100), 0, 0, 150, 75},
        NotchDerivedCase{"FeedbackExtra", notchOffCentreOpen, notchPlainScreen, 1, 60, 492, 316},
        NotchDerivedCase{"FeedbackNegative", notchOffCentreOpen, notchPlainScreen, 1, -60, 432, 316},
        NotchDerivedCase{"FeedbackNaN", notchOffCentreOpen, notchPlainScreen, 1, notchGeoNaN, 432, 316},
        NotchDerivedCase{"FeedbackCapped", notchOffCentreOpen, QRectF(0, 0, 450, 300), 1, 60, 450, 316},
        NotchDerivedCase{"AudioNarrowerThanFrame", notchOffCentreOpen, notchPlainScreen, 2, 0, 349, 316},
        NotchDerivedCase{"AudioPlain", notchPlainRest, notchPlainScreen, 2, 0, 164, 960},
        NotchDerivedCase{"AudioNegativeCutout", NotchGeometry{QRectF(0, 0, 84, 28), 28, -30}, notchPlainScreen, 2, 0,
                         164, 42},
        NotchDerivedCase{"AudioNaNCutout", NotchGeometry{QRectF(0, 0, 84, 28), 28, notchGeoNaN}, notchPlainScreen, 2,
                         0, 164, 42},
        NotchDerivedCase{"DropPlain", notchPlainRest, notchPlainScreen, 3, 0, 252, 960},
        NotchDerivedCase{"DropHousing", notchOffCentreOpen, notchPlainScreen, 3, 0, 432, 960},
        NotchDerivedCase{"DropWiderFrameKept", notchWideRest, notchPlainScreen, 3, 0, 300, 960},
        NotchDerivedCase{"DropHousingRest", NotchGeometry{QRectF(0, 0, 185, 32), 32, 185}, notchPlainScreen, 3, 0,
                         353, 960}),
    [](const testing::TestParamInfo<NotchDerivedCase>& info) { return info.param.name; });

} // namespace

namespace {

// One height request for an open notch. The screen matters twice: its top is where the frame
// hangs, and its height caps the result.
struct NotchReadingCase {
    const char* name;
    QRectF screen;
    // The height wanted below the header, without the header itself. An empty value means nothing
    // is being read and leaves the frame as it is.
    std::optional<double> contentHeight;
    QRectF expected;
};

class NotchReadingTable : public testing::TestWithParam<NotchReadingCase> {};

// The notch may grow for the reader but not shrink, and x, width, header and cutout stay as they
// were.
TEST_P(NotchReadingTable, MakesRoomForTheReader)
{
    const NotchReadingCase& c = GetParam();
    // An open notch 230 high with a 34-point header, on a screen that does
    // not start at the origin.
    const NotchGeometry open{QRectF(700, c.screen.top(), 432, 230), 34, 185};
    const NotchGeometry reading = open.withReadingHeight(c.screen, c.contentHeight);
    EXPECT_EQ(reading.frame, c.expected);
    EXPECT_EQ(reading.headerHeight, 34);
    EXPECT_EQ(reading.cutoutWidth, 185);
}

// The result is the larger of the present height and header plus content, capped by the screen.
// Content of 100 asks for 134 and keeps 230; content of 394 asks for 34 + 394 = 428, which fits a
// screen 1080 high and is cut to 300 on one that is 300 high.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchReadingTable,
    testing::Values(
        NotchReadingCase{"NoContentHeight", QRectF(0, 0, 1920, 1080), std::nullopt, QRectF(700, 0, 432, 230)},
        // (22 + 8) x 3 + 130 = 220 of content and the header: 254.
        NotchReadingCase{"ThreeLines", QRectF(0, 0, 1920, 1080), 220, QRectF(700, 0, 432, 254)},
        NotchReadingCase{"SmallerKeepsTheHeight", QRectF(0, 0, 1920, 1080), 100, QRectF(700, 0, 432, 230)},
        NotchReadingCase{"TallerThanTheScreen", QRectF(0, 0, 1920, 300), 394, QRectF(700, 0, 432, 300)},
        NotchReadingCase{"SecondScreenBelow", QRectF(0, 1080, 1920, 1080), 394, QRectF(700, 1080, 432, 428)}),
    [](const testing::TestParamInfo<NotchReadingCase>& info) { return info.param.name; });

} // namespace
