// Which rectangles count as finite and not inside out.
#include "foundation/FiniteRect.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

// An empty rectangle and a negative position both pass, since neither turns a side inside out.
// NaN, infinity and negative sides each sit alone in an otherwise good rectangle, so a failing row
// points at one check.
TEST(FiniteRect, FiniteWithoutNegativeSides)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Adding this value to itself gives infinity, so x and width can each be finite while x +
    // width is not.
    constexpr double largest = std::numeric_limits<double>::max();
    const struct {
        QRectF rect;
        bool finite;
    } cases[] = {
        {QRectF(0, 0, 0, 0), true},
        {QRectF(-50, -20, 10, 10), true},
        {QRectF(0, 0, -1, 10), false},
        {QRectF(0, 0, 10, -1), false},
        {QRectF(nan, 0, 10, 10), false},
        {QRectF(0, inf, 10, 10), false},
        {QRectF(0, 0, 10, nan), false},
        // Finite sides whose far edge overflows.
        {QRectF(largest, 0, largest, 10), false},
        {QRectF(0, largest, 10, largest), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isFiniteRect(c.rect), c.finite) << c.rect.x() << ' ' << c.rect.y() << ' ' << c.rect.width();
}

} // namespace
