#pragma once

// The microphone and camera permissions a take needs, and the sentences shown
// when one is missing. On this desktop nothing prompts: the permission
// provider reports whether the device is really there.

#include "platform/PermissionProvider.h"
#include "recorder/capture/RecordingFailure.h"

#include <optional>

namespace pierlane {

enum class RecordingMediaType { audio, video };

namespace RecordingAVPermission {

// The failure a status means for the media type ("Microphone" for audio,
// "Camera" for video): none when authorized.
std::optional<RecordingFailure> failure(RecordingMediaType type, PermissionProvider::Status status);

// Reads the status and, when it is undecided, asks for access; a refusal
// reads as denied. None when access is granted. The provider's reads may
// block briefly: call it off the main thread.
std::optional<RecordingFailure> ensure(RecordingMediaType type, PermissionProvider& permissions);

} // namespace RecordingAVPermission

} // namespace pierlane
