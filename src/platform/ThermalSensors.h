#pragma once

// How hot the machine runs, in the four steps the views care about: nominal,
// fair (cooling has started), serious (the system throttles) and critical
// (it is about to shut down to cool).

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class ThermalState { nominal, fair, serious, critical };

QString rawValue(ThermalState state);

class ThermalSensors {
public:
    virtual ~ThermalSensors() = default;
    // The state now; nominal when the machine reports no thermal limits.
    virtual ThermalState state() = 0;
};

} // namespace pierlane
