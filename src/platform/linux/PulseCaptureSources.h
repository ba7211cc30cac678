#pragma once

// The sound server's capture sources (PulseAudio, or PipeWire through its
// PulseAudio service): whether one that is not a monitor of an output exists
// (what the desktop's microphone permission reports), and which one is the
// default microphone. Each read opens its own connection on a main loop of
// the calling thread, never starts a server and gives up at the deadline, so
// it is safe from any thread.

#include <QString>

#include <chrono>
#include <optional>

namespace pierlane::PulseCaptureSources {

// `server`: a server address ("unix:/run/user/1000/pulse/native"); empty:
// the one libpulse finds by itself. False without a server or when it did
// not answer in time.
bool present(const QString& server, std::chrono::milliseconds deadline);

// A source by its server name and its description for people.
struct Source {
    QString name;
    QString description;

    friend bool operator==(const Source&, const Source&) = default;
};

// The microphone a take records when none is chosen: the server's default
// source when it is not a monitor, else the first listed source that is
// not. None without such a source, without a server, or when it did not
// answer in time.
std::optional<Source> defaultMicrophone(const QString& server, std::chrono::milliseconds deadline);

} // namespace pierlane::PulseCaptureSources
