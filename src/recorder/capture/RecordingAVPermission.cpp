/*
 * Turns a permission status into the failure shown to the user, or into none when access is
 * granted. ensure() reads the status, asks at most once, and leaves the wording to failure().
 */
#include "recorder/capture/RecordingAVPermission.h"

namespace pierlane::RecordingAVPermission {

namespace {

using Status = PermissionProvider::Status;

QString noun(RecordingMediaType type)
{
    return type == RecordingMediaType::audio ? QStringLiteral("Microphone") : QStringLiteral("Camera");
}

} // namespace

std::optional<RecordingFailure> failure(RecordingMediaType type, PermissionProvider::Status status)
{
    switch (status) {
    case Status::authorized:
        return std::nullopt;
    case Status::notDetermined:
        return RecordingFailure{
            noun(type) + QStringLiteral(" access has not been granted yet. The system will ask when you press Record."),
            false};
    case Status::restricted:
    case Status::denied:
        return RecordingFailure{noun(type)
                                    + QStringLiteral(" access is off. Check that a device is connected and "
                                                     "chosen as the input, then try again."),
                                true};
    // These two statuses share the closing sentence with a value outside the enum.
    case Status::writeOnly:
    case Status::provisional:
        break;
    }
    return RecordingFailure{noun(type) + QStringLiteral(" access is unavailable on this computer."), false};
}

std::optional<RecordingFailure> ensure(RecordingMediaType type, PermissionProvider& permissions)
{
    const Status status = type == RecordingMediaType::audio ? permissions.microphone() : permissions.camera();
    // A settled status is reported as it is; only an undecided one leads to a request.
    if (status != Status::notDetermined)
        return failure(type, status);
    const Status answer =
        type == RecordingMediaType::audio ? permissions.requestMicrophone() : permissions.requestCamera();
    if (answer == Status::authorized)
        return std::nullopt;
    // Whatever the answer was, it is reported as denied. Were it still notDetermined, passing it
    // on would promise that the system will ask on Record, though it has just been asked.
    return failure(type, Status::denied);
}

} // namespace pierlane::RecordingAVPermission
