#pragma once

// The vertical fade that softens a scrolling lyric list at its top and bottom
// edges: used as a mask, it leaves content fully visible from 10 % to 88 % of
// the height and fades it linearly to transparent toward the top (over the
// first 10 %) and toward the bottom (over the last 12 %).

#include <QLinearGradient>
#include <QRectF>

namespace pierlane {

struct LyricsFade {
    // Where the gradient turns opaque below the top and stops being opaque
    // above the bottom, as fractions of the height.
    static constexpr double topStop = 0.1;
    static constexpr double bottomStop = 0.88;

    // The gradient from the top edge of `rect` to its bottom edge: clear at
    // 0, black at 0.1 and 0.88, clear at 1.
    static QLinearGradient gradient(const QRectF& rect);
};

} // namespace pierlane
