#pragma once

#include "platform/ThermalSensors.h"

namespace pierlane {

// A thermal state that tests set.
class MemoryThermalSensors final : public ThermalSensors {
public:
    ThermalState state() override { return m_state; }
    void setState(ThermalState state) { m_state = state; }

private:
    ThermalState m_state = ThermalState::nominal;
};

} // namespace pierlane
