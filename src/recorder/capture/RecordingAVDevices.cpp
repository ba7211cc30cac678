#include "recorder/capture/RecordingAVDevices.h"

namespace pierlane::RecordingAVDevices {

Choice chooseMicrophone(const QList<Device>& microphones, const std::optional<QString>& chosenID)
{
    if (microphones.isEmpty())
        return {};
    const bool chose = chosenID && !chosenID->isEmpty();
    if (chose) {
        for (const Device& device : microphones) {
            if (device.id == *chosenID)
                return {device, std::nullopt};
        }
    }
    const Device& fallback = microphones.first();
    if (!chose)
        return {fallback, std::nullopt};
    return {fallback, QStringLiteral("The chosen microphone is not connected. Recording the default microphone “%1” "
                                     "instead.")
                          .arg(fallback.name.isEmpty() ? fallback.id : fallback.name)};
}

} // namespace pierlane::RecordingAVDevices
