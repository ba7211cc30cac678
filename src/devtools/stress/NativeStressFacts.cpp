#include "devtools/stress/NativeStressEnvironment.h"

#include "platform/PowerSources.h"
#include "platform/ThermalSensors.h"

namespace pierlane {

int NativeStressFacts::thermalState(ThermalSensors* sensors)
{
    if (!sensors)
        return 0;
    switch (sensors->state()) {
    case ThermalState::nominal:
        return 0;
    case ThermalState::fair:
        return 1;
    case ThermalState::serious:
        return 2;
    case ThermalState::critical:
        return 3;
    }
    return 0;
}

bool NativeStressFacts::lowPowerMode(PowerSources* power)
{
    return power && power->lowPowerMode();
}

bool NativeStressFacts::screenStudioRunning()
{
    // The recorder the reports name has no Linux build; the key stays so
    // that reports keep their shape.
    return false;
}

} // namespace pierlane
