#pragma once

// The sound server's capture sources (PulseAudio, or PipeWire through its
// PulseAudio service) that are not monitors of an output: the microphones a
// recording can take, and what the desktop's microphone permission reports.
// Each read opens its own connection on a main loop of the calling thread,
// never starts a server and gives up at the deadline, so it is safe from any
// thread.

#include "platform/CaptureDevices.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace pierlane::PulseCaptureSources {

// `server`: a server address ("unix:/run/user/1000/pulse/native"); empty:
// the one libpulse finds by itself. The sources by name (the id) and
// description (the name; the source name when it has none), the server's
// default source first when it is not a monitor, the others in the server's
// order. Nothing without a server or when it did not answer in time.
std::optional<QList<CaptureDevice>> sources(const QString& server, std::chrono::milliseconds deadline);

// Whether sources() lists at least one.
bool present(const QString& server, std::chrono::milliseconds deadline);

// A source by its server name and its description for people.
struct Source {
    QString name;
    QString description;

    friend bool operator==(const Source&, const Source&) = default;
};

// The microphone a take records when none is chosen: the server's default
// source when it is not a monitor, else the first listed source that is
// not (the first of sources()). None without such a source, without a
// server, or when it did not answer in time.
std::optional<Source> defaultMicrophone(const QString& server, std::chrono::milliseconds deadline);

// The rate and channel count a source runs at.
struct SourceFormat {
    int rate = 0;
    int channels = 0;

    friend bool operator==(const SourceFormat&, const SourceFormat&) = default;
};

// The sample format of the source `name` (a server name, "@DEFAULT_SOURCE@",
// "@DEFAULT_MONITOR@"; empty: the default source). None without such a
// source, without a server, or when it did not answer in time.
std::optional<SourceFormat> sourceFormat(const QString& server, const QString& name, std::chrono::milliseconds deadline);

} // namespace pierlane::PulseCaptureSources
