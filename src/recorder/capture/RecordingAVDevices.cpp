/*
 * Picks the device a take records from a list and an optional saved id, by one routine for
 * microphones and cameras alike.
 */
#include "recorder/capture/RecordingAVDevices.h"

namespace pierlane::RecordingAVDevices {

namespace {

// `noun` names the kind of device in the notice ("microphone", "camera").
Choice chooseDevice(const QList<Device>& devices, const std::optional<QString>& chosenID, const QString& noun)
{
    if (devices.isEmpty())
        return {};
    // An empty id counts as no choice, so it leads to the default without a notice.
    const bool chose = chosenID && !chosenID->isEmpty();
    if (chose) {
        for (const Device& device : devices) {
            if (device.id == *chosenID)
                return {device, std::nullopt};
        }
    }
    const Device& fallback = devices.first();
    if (!chose)
        return {fallback, std::nullopt};
    // Both arguments go in with one arg() call, so a "%1" inside a device name is not replaced in
    // turn. A nameless device is shown by its id.
    return {fallback, QStringLiteral("The chosen %1 is not connected. Recording the default %1 “%2” instead.")
                          .arg(noun, fallback.name.isEmpty() ? fallback.id : fallback.name)};
}

} // namespace

Choice chooseMicrophone(const QList<Device>& microphones, const std::optional<QString>& chosenID)
{
    return chooseDevice(microphones, chosenID, QStringLiteral("microphone"));
}

Choice chooseCamera(const QList<Device>& cameras, const std::optional<QString>& chosenID)
{
    return chooseDevice(cameras, chosenID, QStringLiteral("camera"));
}

} // namespace pierlane::RecordingAVDevices
