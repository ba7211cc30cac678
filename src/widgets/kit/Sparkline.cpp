/*
 * Turns a series of numbers into one smooth path, scaled to the rectangle it is given.
 */
#include "widgets/kit/Sparkline.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

QPainterPath Sparkline::path(const QRectF& rect) const
{
    QPainterPath result;
    const size_t n = values.size();
    if (n < 2)
        return result;
    // Starting at 1 leaves fractions unscaled, while {2, 4} becomes 0.5 and 1.
    double peak = 1;
    for (double value : values) {
        if (value > peak)
            peak = value;
    }
    QPointF previous;
    for (size_t i = 0; i < n; ++i) {
        double v = values[i] / peak;
        if (std::isnan(v) || v < 0)
            v = 0;
        v = std::min(v, 1.0);
        const QPointF point(rect.left() + rect.width() * double(i) / double(n - 1), rect.bottom() - v * rect.height());
        if (i == 0) {
            result.moveTo(point);
        } else {
            // Control points halfway across, at the heights of the two ends, keep the curve level
            // at both samples.
            const double middle = (previous.x() + point.x()) / 2;
            result.cubicTo(QPointF(middle, previous.y()), QPointF(middle, point.y()), point);
        }
        previous = point;
    }
    return result;
}

} // namespace pierlane
