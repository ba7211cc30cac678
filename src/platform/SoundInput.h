#pragma once

// Live sound from the sound server, one stream per take: the microphone (a
// source that is not a monitor of an output) or the computer's own sound (an
// output's monitor). A stream delivers interleaved 32-bit float sound in
// short buffers on a thread of its own, each with the boot-clock time of its
// first frame, until it is stopped or its source goes away.
//
// The app's backend reads PulseAudio (or PipeWire through its PulseAudio
// service); the in-memory one plays a tone for tests.

#include "platform/MediaSample.h"

#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

// The sound a stream delivers: interleaved 32-bit float at this rate with
// this many channels. A rate or a channel count of 0 (sourceRate,
// sourceChannels) asks for the source's own, which the server then neither
// resamples nor remixes.
struct SoundInputFormat {
    static constexpr int sourceRate = 0;
    static constexpr int sourceChannels = 0;

    int sampleRate = 48000;
    int channels = 2;
};

// One running stream of one source. Destroying it stops it.
class SoundInputStream {
public:
    virtual ~SoundInputStream() = default;

    // The source's server name and its description for people.
    virtual QString source() const = 0;
    virtual QString description() const = 0;
    // The rate and channel count the buffers come in: what open() asked
    // for, with the source's own where it asked for those.
    virtual SoundInputFormat format() const = 0;
    // Stops the stream. When it returns, the sink has returned from its
    // last call and is never called again. Calling it again does nothing.
    virtual void stop() = 0;
    // Why the stream ended by itself; empty while it runs and when it was
    // only stopped.
    virtual QString failure() const = 0;
};

class SoundInput {
public:
    // `buffer` is valid during the call only; `time` is the boot-clock time
    // (bootClockSeconds()) of its first frame.
    using Sink = std::function<void(const MediaAudioBuffer& buffer, double time)>;

    using Format = SoundInputFormat;

    // The source names open() takes besides a source's own name.
    static inline const QString defaultMicrophone = QString();
    static inline const QString defaultOutputMonitor = QStringLiteral("@DEFAULT_MONITOR@");

    virtual ~SoundInput() = default;

    // Opens `source` and starts delivering its sound to `sink` as `format`
    // (the stream's format() tells what it came to).
    // `streamName` is what the sound server shows for the stream. Null, with
    // one sentence in `failure`, when there is no such source (no
    // microphone at all for defaultMicrophone) or it cannot be read.
    virtual std::unique_ptr<SoundInputStream> open(const QString& source, const Format& format,
                                                   const QString& streamName, Sink sink, QString* failure) = 0;
};

} // namespace pierlane
