#pragma once

// The microphones and cameras the user can choose for a take, and which one
// a take really records when the chosen one is gone.

#include "platform/CaptureDevices.h"

#include <QList>
#include <QString>

#include <optional>

namespace pierlane::RecordingAVDevices {

using Device = CaptureDevice;

// Fresh lists from the system, in its order (the default first); nothing is
// filtered further, sorted or cached. May block briefly: off the main thread.
inline QList<Device> microphones(CaptureDevices& devices) { return devices.microphones(); }
inline QList<Device> cameras(CaptureDevices& devices) { return devices.cameras(); }

// The device a take records.
struct Choice {
    std::optional<Device> device; // none: no such device is connected at all
    // Set when a chosen device was not connected and the default one records
    // in its place: the sentence that says so.
    std::optional<QString> notice;

    friend bool operator==(const Choice&, const Choice&) = default;
};

// The chosen microphone by its id when it is listed, else the default one
// (the first listed) with the notice "The chosen microphone is not
// connected. Recording the default microphone “<name>” instead."; no choice
// means the default without a notice.
Choice chooseMicrophone(const QList<Device>& microphones, const std::optional<QString>& chosenID);
// The same for a camera, with the notice "The chosen camera is not
// connected. Recording the default camera “<name>” instead."
Choice chooseCamera(const QList<Device>& cameras, const std::optional<QString>& chosenID);

} // namespace pierlane::RecordingAVDevices
