#pragma once

// The outline of the notch inside its frame for an opening progress from 0
// (rest) to 1 (open): a rectangle hanging from the screen's top edge whose
// lower corners are rounded and whose upper corners flare outward into the
// screen edge as it opens. Used for drawing, for the input shape of the panel
// and for pointer hit tests.
//
// Qt's y axis grows downwards, away from the screen's top edge, which is the
// axis the outline is naturally built in: y = rect.top() is the screen edge.

#include <QPainterPath>
#include <QRectF>

namespace pierlane {

class NotchSilhouette {
public:
    NotchSilhouette() = delete;

    // The radii of the outline for a rect of `width` × `height` at `progress`.
    struct Radii {
        double flare = 0;
        double corner = 0;
    };
    static Radii radii(double width, double height, double progress);

    // The outline in `rect` at `progress` (clamped to 0...1; not finite
    // counts as 0). An empty or non-finite rect gives an empty path.
    static QPainterPath path(const QRectF& rect, double progress);
};

} // namespace pierlane
