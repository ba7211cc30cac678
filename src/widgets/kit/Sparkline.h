#pragma once

// A smooth line graph of a short series, as a shape: it gives the path for a
// rectangle and its user strokes or fills it. Values are fractions of the
// rectangle's height unless one exceeds 1; then the series is scaled to its
// peak. The curve is level at every sample and never overshoots between two.

#include <QPainterPath>
#include <QRectF>

#include <vector>

namespace pierlane {

struct Sparkline {
    std::vector<double> values;

    // Empty with fewer than two values. In view coordinates (y down): value 0
    // sits on the bottom edge, 1 on the top edge; values that are not numbers
    // or negative count as 0.
    QPainterPath path(const QRectF& rect) const;

    friend bool operator==(const Sparkline&, const Sparkline&) = default;
};

} // namespace pierlane
