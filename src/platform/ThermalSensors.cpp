/*
 * Gives each thermal state a fixed lower-case word matching its enumerator's name; a value outside
 * the four enumerators falls past the switch to "nominal".
 */
#include "platform/ThermalSensors.h"

namespace pierlane {

QString rawValue(ThermalState state)
{
    switch (state) {
    case ThermalState::nominal:
        return QStringLiteral("nominal");
    case ThermalState::fair:
        return QStringLiteral("fair");
    case ThermalState::serious:
        return QStringLiteral("serious");
    case ThermalState::critical:
        return QStringLiteral("critical");
    }
    return QStringLiteral("nominal");
}

} // namespace pierlane
