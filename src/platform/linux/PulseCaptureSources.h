#pragma once

// Whether the sound server (PulseAudio, or PipeWire through its PulseAudio
// service) lists a capture source that is not a monitor of an output: what
// the desktop's microphone permission reports. Each read opens its own
// connection on a main loop of the calling thread, never starts a server and
// gives up at the deadline, so it is safe from any thread.

#include <QString>

#include <chrono>

namespace pierlane::PulseCaptureSources {

// `server`: a server address ("unix:/run/user/1000/pulse/native"); empty:
// the one libpulse finds by itself. False without a server or when it did
// not answer in time.
bool present(const QString& server, std::chrono::milliseconds deadline);

} // namespace pierlane::PulseCaptureSources
