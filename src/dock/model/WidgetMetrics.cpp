/*
 * Applies the 36 point floor to the inner height first, then to the fraction's share of it.
 */
#include "dock/model/WidgetMetrics.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {
constexpr double minimumHeight = 36;
constexpr double lowestFraction = 0.65;
} // namespace

double WidgetMetrics::resolvedHeight(double dockHeight, double padding, double fraction)
{
    double inner = dockHeight - 2 * padding;
    if (!(inner >= minimumHeight)) // also catches NaN
        inner = minimumHeight;
    // With an inner height of 50, fraction 0.5 gives max(32.5, 36) = 36, 0.8 gives 40 and 1.2
    // gives 50.
    double candidate;
    if (!std::isfinite(fraction) || fraction < lowestFraction)
        candidate = std::max(lowestFraction * inner, minimumHeight);
    else if (fraction < 1)
        candidate = std::max(fraction * inner, minimumHeight);
    else
        candidate = inner;
    return std::min(candidate, inner);
}

} // namespace pierlane
