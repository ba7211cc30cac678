#pragma once

// The thermal state from the kernel's thermal zones: each zone's temperature
// against its trip points. A zone at or above a "critical" or "hot" trip is
// critical, at or above a "passive" trip (where the kernel throttles) serious,
// at or above an "active" trip (where fans start) fair; the machine is in the
// worst state of its zones, and nominal without zones or trip points.

#include "platform/ThermalSensors.h"

namespace pierlane {

class SysfsThermalSensors final : public ThermalSensors {
public:
    // `root` is the folder of the thermal zones, /sys/class/thermal on the
    // machine; tests give a tree of their own.
    explicit SysfsThermalSensors(QString root = QStringLiteral("/sys/class/thermal"));

    ThermalState state() override;

    // The state of one zone at `temperature` with trips of `types` at
    // `temperatures` (millidegrees, index by index).
    static ThermalState zoneState(long long temperature, const std::vector<QString>& types,
                                  const std::vector<long long>& temperatures);

private:
    QString m_root;
};

} // namespace pierlane
