#pragma once

// Power connected or disconnected: the event, the policy that turns
// successive power-source readings into such events without announcing the
// state found at start, and the timing of the short rise of a battery cell's
// fill when power is connected.

#include <QMetaType>

#include <optional>

namespace pierlane {

enum class BatteryChargeEvent { connected, disconnected };

struct BatteryChargeConnectionPolicy {
    std::optional<bool> connected; // the last reading; absent until the first

    // Records one reading (true: on AC power) and answers the event to post,
    // if any. `baselinePending`: the owner's first reading after creation or
    // a stop, which only sets the baseline.
    std::optional<BatteryChargeEvent> observe(bool reading, bool baselinePending);

    friend bool operator==(const BatteryChargeConnectionPolicy&, const BatteryChargeConnectionPolicy&) = default;
};

struct BatteryChargePhase {
    static constexpr double riseSeconds = 4;

    // Seconds of the system uptime clock at which the current rise began;
    // absent when no rise runs.
    std::optional<double> startedAt;

    // The fill to show for `target` (a charge fraction) at `at` (the same
    // clock as `startedAt`): the clamped target, eased in over four seconds
    // while a rise runs and motion is `enabled`.
    double fill(double target, double at, bool enabled) const;

    friend bool operator==(const BatteryChargePhase&, const BatteryChargePhase&) = default;
};

} // namespace pierlane

Q_DECLARE_METATYPE(pierlane::BatteryChargeEvent)
