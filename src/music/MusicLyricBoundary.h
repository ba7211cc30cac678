#pragma once

// The soft left edge of the dock's one-line lyric strip: content of width w
// is invisible up to `start` points from its left edge, fades in over the
// next `feather` points and is fully visible beyond. As a horizontal mask
// over the content: stops clear at 0, clear at s, black at e, black at 1,
// where s = start / w clamped to 0...1 and e = (start + feather) / w raised
// to s and lowered to 1; a width below 1 counts as 1.

#include <QBrush>
#include <QSizeF>

namespace pierlane {

struct MusicLyricBoundary {
    double start = 0;
    double feather = 0;

    MusicLyricBoundary() = default;
    MusicLyricBoundary(double start, double feather)
        : start(start)
        , feather(feather)
    {
    }

    // The width the fractions are taken of: `width`, or 1 below 1.
    static double maskWidth(double width);
    // s and e for content `width` wide.
    double clearUntil(double width) const;
    double opaqueFrom(double width) const;
    // The mask's opacity at `x` points from the content's left edge.
    double opacity(double x, double width) const;
    // The mask as a brush over content of `size`, in the content's own
    // coordinates (left edge at 0). A hard edge (s = e) stays hard, and a
    // boundary at or past the right edge hides everything.
    QBrush mask(const QSizeF& size) const;

    friend bool operator==(const MusicLyricBoundary&, const MusicLyricBoundary&) = default;
};

} // namespace pierlane
