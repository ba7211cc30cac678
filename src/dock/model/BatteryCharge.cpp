#include "dock/model/BatteryCharge.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

std::optional<BatteryChargeEvent> BatteryChargeConnectionPolicy::observe(bool reading, bool baselinePending)
{
    const std::optional<bool> previous = connected;
    connected = reading;
    if (baselinePending || !previous || *previous == reading)
        return std::nullopt;
    return reading ? BatteryChargeEvent::connected : BatteryChargeEvent::disconnected;
}

double BatteryChargePhase::fill(double target, double at, bool enabled) const
{
    const double t = std::isfinite(target) ? std::clamp(target, 0.0, 1.0) : 0.0;
    if (!enabled || !startedAt)
        return t;
    double p = (at - *startedAt) / riseSeconds;
    p = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
    return t * p * p * (3 - 2 * p);
}

} // namespace pierlane
