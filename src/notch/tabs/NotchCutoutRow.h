#pragma once

// The rows that straddle the camera cutout (the drop invitation, the shelf
// indicator): two columns of equal width left and right of a gap at least
// the cutout's width plus 8 points, inside the row's padding, so that each
// side's content is centred in its half and never under the cutout. With no
// cutout (X11 screens report 0) the gap is 8 points.

#include <QRectF>

#include <utility>

namespace pierlane::NotchCutoutRow {

inline constexpr double cutoutClearance = 8;

// The left and the right column of `row` padded by `padding` on both sides.
inline std::pair<QRectF, QRectF> columns(const QRectF& row, double padding, double cutoutWidth)
{
    const double gap = std::max(0.0, cutoutWidth) + cutoutClearance;
    const double column = std::max(0.0, (row.width() - 2 * padding - gap) / 2);
    const QRectF left(row.left() + padding, row.top(), column, row.height());
    const QRectF right(left.right() + gap, row.top(), column, row.height());
    return {left, right};
}

} // namespace pierlane::NotchCutoutRow
