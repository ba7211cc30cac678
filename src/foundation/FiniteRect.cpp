/*
 * Tests a rectangle's edges and size for finite, non-negative geometry.
 */
#include "foundation/FiniteRect.h"

#include <cmath>

namespace pierlane {

bool isFiniteRect(const QRectF& rect)
{
    // Finite parts can still overflow when summed: 1e308 + 1e308 is infinite.
    const double values[] = {rect.left(), rect.top(), rect.width(), rect.height(), rect.right(), rect.bottom()};
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return rect.width() >= 0 && rect.height() >= 0;
}

} // namespace pierlane
