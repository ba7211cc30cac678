/*
 * Pins down the notch outline that NotchSilhouette computes from a rectangle and an opening
 * progress. Two value tables drive parameterised tests: one compares radii() with numbers worked
 * out by hand, the other asks the finished path whether chosen points lie inside it. The remaining
 * tests cover what single points cannot show: unusable rectangles, progress outside 0 to 1, the
 * bounding box, and the loss of covered area as the outline opens. Both functions are called
 * statically with plain values, so the tests share no state and may run in any order.
 */
#include "notch/NotchSilhouette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

// NaN compares false with everything, so a plain range check or clamp can let it through; the
// tables pass it in on purpose.
constexpr double notchSilNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double notchSilInf = std::numeric_limits<double>::infinity();

struct NotchRadiiCase {
    // Becomes the test's suffix through the name generator below, so it must be unique in its
    // table and made of ASCII letters and digits.
    std::string name;
    double width;
    double height;
    double progress;
    double flare;
    double corner;
};

class NotchRadiiTable : public testing::TestWithParam<NotchRadiiCase> {};

TEST_P(NotchRadiiTable, FollowTheSmoothstep)
{
    const NotchRadiiCase& c = GetParam();
    const NotchSilhouette::Radii r = NotchSilhouette::radii(c.width, c.height, c.progress);
    // The tolerance absorbs rounding in the smoothstep, since values such as 21.5 come out of
    // several multiplications.
    EXPECT_NEAR(r.flare, c.flare, 1e-9);
    EXPECT_NEAR(r.corner, c.corner, 1e-9);
}

// The large outline goes from flare 0 and corner 9 at rest to 14 and 34 when open, mixed by s(p) =
// p * p * (3 - 2p). Halfway, s(0.5) = 0.5 gives flare 7 and corner 17 + 4.5 = 21.5. Finite
// progress is clamped, so 5 counts as 1, but infinity is treated like NaN and falls back to the
// resting shape.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchRadiiTable,
    testing::Values(NotchRadiiCase{"ShortOpen", 200, 32, 1, 8, 24},
                    NotchRadiiCase{"LargeHalfway", 432, 230, 0.5, 7, 21.5},
                    NotchRadiiCase{"LargeOpen", 432, 230, 1, 14, 34},
                    NotchRadiiCase{"HousingRest", 185, 32, 0, 0, 9},
                    // Short outlines keep a third of their height as corner.
                    NotchRadiiCase{"FlatRest", 84, 12, 0, 0, 4},
                    // Narrow outlines are limited by half the width left.
                    NotchRadiiCase{"NarrowOpen", 40, 200, 1, 5, 15},
                    // s(0.25) = 0.15625: flare 2.1875, corner 34s + 9(1 - s).
                    NotchRadiiCase{"LargeQuarter", 432, 230, 0.25, 2.1875, 0.15625 * 34 + 0.84375 * 9},
                    NotchRadiiCase{"ProgressAboveOne", 432, 230, 5, 14, 34},
                    NotchRadiiCase{"ProgressBelowZero", 432, 230, -1, 0, 9},
                    NotchRadiiCase{"ProgressNaN", 432, 230, notchSilNaN, 0, 9},
                    NotchRadiiCase{"ProgressInfinite", 432, 230, notchSilInf, 0, 9}),
    [](const testing::TestParamInfo<NotchRadiiCase>& info) { return info.param.name; });

TEST(NotchSilhouette, EmptyOrNonFiniteRectsGiveNoPath)
{
    // Covers a default rect, zero and negative sizes, and a non-finite value in each of the four
    // fields. QRectF::isEmpty() is false for a NaN size or position, so an emptiness check alone
    // would not catch these rows.
    const std::vector<QRectF> rects{QRectF(), QRectF(10, 10, 0, 30), QRectF(10, 10, 30, 0), QRectF(10, 10, -5, 30),
                                    QRectF(notchSilNaN, 0, 30, 30), QRectF(0, notchSilInf, 30, 30),
                                    QRectF(0, 0, notchSilInf, 30), QRectF(0, 0, 30, notchSilNaN)};
    for (const QRectF& rect : rects) {
        EXPECT_TRUE(NotchSilhouette::path(rect, 1).isEmpty()) << rect.x() << "," << rect.y() << " " << rect.width()
                                                               << "x" << rect.height();
    }
}

TEST(NotchSilhouette, OutOfRangeProgressDrawsAsItsLimit)
{
    const QRectF rect(300, 0, 432, 230);
    EXPECT_EQ(NotchSilhouette::path(rect, 5), NotchSilhouette::path(rect, 1));
    EXPECT_EQ(NotchSilhouette::path(rect, -1), NotchSilhouette::path(rect, 0));
    EXPECT_EQ(NotchSilhouette::path(rect, notchSilNaN), NotchSilhouette::path(rect, 0));
    // Guards the equalities above: a path that ignored progress altogether would satisfy all three
    // of them.
    EXPECT_FALSE(NotchSilhouette::path(rect, 0.5) == NotchSilhouette::path(rect, 0));
}

TEST(NotchSilhouette, SpansTheWholeRectAtEveryProgress)
{
    // The rect starts away from the origin, so a path built in local coordinates would miss these
    // bounds. The body narrows as the flares grow, but the flares still reach both side edges at
    // the top, which keeps the bounding box equal to the rect.
    const QRectF rect(300, 40, 432, 230);
    for (double progress : {0.0, 0.2, 0.5, 0.8, 1.0}) {
        const QRectF bounds = NotchSilhouette::path(rect, progress).boundingRect();
        EXPECT_NEAR(bounds.left(), rect.left(), 1e-9) << progress;
        EXPECT_NEAR(bounds.right(), rect.right(), 1e-9) << progress;
        EXPECT_NEAR(bounds.top(), rect.top(), 1e-9) << progress;
        EXPECT_NEAR(bounds.bottom(), rect.bottom(), 1e-9) << progress;
    }
}

struct NotchHitCase {
    std::string name;
    double progress;
    QPointF offset; // from the rect's top-left corner
    bool inside;
};

class NotchHitTable : public testing::TestWithParam<NotchHitCase> {};

// A 432 × 230 outline at (300, 40): at rest its lower corners have radius 9;
// open, flares of 14 and lower corners of 34.
TEST_P(NotchHitTable, HitTestsFollowTheOutline)
{
    const NotchHitCase& c = GetParam();
    const QRectF rect(300, 40, 432, 230);
    const QPainterPath path = NotchSilhouette::path(rect, c.progress);
    EXPECT_EQ(path.contains(rect.topLeft() + c.offset), c.inside);
}

// Points sit a few units from the edges where the shape changes. Open, the body runs from x = 14
// to 432 - 14 = 418, so offset 2 is outside at mid-height and 15 is inside. The lower right point
// (414, 226) is 4 in from both body edges, well within the part that a corner of 34 cuts away.
// Halfway, the body starts at 7, which separates 3 from 8.
INSTANTIATE_TEST_SUITE_P(
    Notch, NotchHitTable,
    testing::Values(NotchHitCase{"RestCentre", 0, QPointF(216, 115), true},
                    NotchHitCase{"RestUpperLeftCorner", 0, QPointF(1, 1), true},
                    NotchHitCase{"RestUpperRightCorner", 0, QPointF(431, 1), true},
                    NotchHitCase{"RestLowerLeftCornerCut", 0, QPointF(1, 229), false},
                    NotchHitCase{"RestLowerRightCornerCut", 0, QPointF(431, 229), false},
                    NotchHitCase{"RestLeftEdge", 0, QPointF(1, 100), true},
                    NotchHitCase{"RestLeftOfRect", 0, QPointF(-1, 100), false},
                    NotchHitCase{"RestBelowRect", 0, QPointF(216, 231), false},
                    NotchHitCase{"OpenCentre", 1, QPointF(216, 115), true},
                    NotchHitCase{"OpenFlareSideIsOutside", 1, QPointF(2, 100), false},
                    NotchHitCase{"OpenUnderFlareIsOutside", 1, QPointF(2, 13), false},
                    NotchHitCase{"OpenBesideFlareIsInside", 1, QPointF(15, 2), true},
                    NotchHitCase{"OpenBodyEdgeIsInside", 1, QPointF(15, 100), true},
                    NotchHitCase{"OpenLowerRightCornerCut", 1, QPointF(432 - 14 - 4, 226), false},
                    NotchHitCase{"OpenBottomMiddle", 1, QPointF(216, 229), true},
                    // Halfway: flare 7, corner 21.5.
                    NotchHitCase{"HalfFlareSideIsOutside", 0.5, QPointF(3, 100), false},
                    NotchHitCase{"HalfBodyEdgeIsInside", 0.5, QPointF(8, 100), true},
                    NotchHitCase{"HalfLowerLeftCornerCut", 0.5, QPointF(10, 227), false}),
    [](const testing::TestParamInfo<NotchHitCase>& info) { return info.param.name; });

// The number of sample points of the rect that the outline covers.
int notchCoveredSamples(const QPainterPath& path, const QRectF& rect)
{
    int covered = 0;
    // Samples lie at pixel centres, so a rect of 200 by 96 gives 19200 of them and none falls
    // exactly on a rect edge.
    for (double y = rect.top() + 0.5; y < rect.bottom(); y += 1)
        for (double x = rect.left() + 0.5; x < rect.right(); x += 1)
            covered += path.contains(QPointF(x, y)) ? 1 : 0;
    return covered;
}

TEST(NotchSilhouette, OpeningShapesTheOutlineMonotonically)
{
    const QRectF rect(0, 0, 200, 96);
    NotchSilhouette::Radii previous = NotchSilhouette::radii(rect.width(), rect.height(), 0);
    int previousCovered = notchCoveredSamples(NotchSilhouette::path(rect, 0), rect);
    EXPECT_LT(previousCovered, 200 * 96); // rounded lower corners leave pixels out
    for (int step = 1; step <= 10; ++step) {
        const double progress = step / 10.0;
        const NotchSilhouette::Radii r = NotchSilhouette::radii(rect.width(), rect.height(), progress);
        EXPECT_GE(r.flare, previous.flare) << progress;
        EXPECT_GE(r.corner, previous.corner) << progress;
        const int covered = notchCoveredSamples(NotchSilhouette::path(rect, progress), rect);
        // Equality is allowed because a small step may cut away less than one sample; the strict
        // check after the loop demands a real loss overall.
        EXPECT_LE(covered, previousCovered) << progress;
        previous = r;
        previousCovered = covered;
    }
    // After the loop previousCovered holds the count for progress 1.
    EXPECT_LT(previousCovered, notchCoveredSamples(NotchSilhouette::path(rect, 0), rect));
}

} // namespace
