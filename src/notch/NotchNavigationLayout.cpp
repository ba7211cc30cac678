/*
 * Derives one side's tab width, never negative or infinite.
 */
#include "notch/NotchNavigationLayout.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double NotchNavigationLayout::sideWidth() const
{
    const double side = (width - cutoutWidth) * 0.5 - padding - 6;
    // Positive infinity would pass the max below.
    if (!std::isfinite(side))
        return 0;
    return std::max(0.0, side);
}

} // namespace pierlane
