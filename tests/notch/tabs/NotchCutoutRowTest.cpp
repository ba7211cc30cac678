// The two columns beside the camera cutout: equal halves of what the padding
// and the gap leave, the gap never narrower than the cutout plus 8 points.

#include "notch/tabs/NotchCutoutRow.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(NotchCutoutRow, SplitsTheRowAroundTheCutout)
{
    struct Row {
        QRectF row;
        double padding;
        double cutout;
        QRectF left;
        QRectF right;
    };
    const Row rows[] = {
        // No cutout (X11): an 8-point gap between the halves.
        {QRectF(0, 0, 236, 32), 14, 0, QRectF(14, 0, 100, 32), QRectF(122, 0, 100, 32)},
        // A 185-point cutout: each side keeps clear of it.
        {QRectF(0, 0, 421, 32), 14, 185, QRectF(14, 0, 100, 32), QRectF(307, 0, 100, 32)},
        {QRectF(10, 4, 216, 24), 8, 0, QRectF(18, 4, 96, 24), QRectF(122, 4, 96, 24)},
        // Too narrow for anything: empty columns, never negative.
        {QRectF(0, 0, 20, 10), 14, 185, QRectF(14, 0, 0, 10), QRectF(207, 0, 0, 10)},
    };
    for (const Row& row : rows) {
        const auto [left, right] = NotchCutoutRow::columns(row.row, row.padding, row.cutout);
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(right, row.right);
    }
}
