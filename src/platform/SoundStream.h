#pragma once

// Live sound for a recording: what the computer plays (the default output's
// monitor) or a microphone, delivered in short buffers on the stream's own
// thread and stamped on the boot clock (CLOCK_BOOTTIME) like screen frames.
// Our own sounds are in what the computer plays: the sound server mixes
// them in before the monitor hears them.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

struct SoundBuffer {
    // Interleaved 32-bit float samples, `channels` to a frame.
    QByteArray samples;
    int sampleRate = 48000;
    int channels = 2;
    // When the buffer's first frame was heard, on the boot clock.
    qint64 bootTimeNanoseconds = 0;

    int frameCount() const { return channels > 0 ? int(samples.size() / (qsizetype(sizeof(float)) * channels)) : 0; }
};

class SoundStream {
public:
    using BufferHandler = std::function<void(const SoundBuffer&)>;
    // The stream ended by itself (the server went), with its reason.
    using StopHandler = std::function<void(const QString&)>;

    virtual ~SoundStream() = default;
    // Begins delivering buffers to `buffers` on the stream's thread, one at
    // a time. False, with the reason in `error` when given, if the sound
    // server or the device could not be opened; a stream starts once.
    virtual bool start(BufferHandler buffers, StopHandler stopped, QString* error = nullptr) = 0;
    // Ends the stream and returns once no handler runs any more. Safe
    // without a start and a second time.
    virtual void stop() = 0;
};

class SoundStreams {
public:
    enum class Source {
        systemOutput, // what the default output plays
        microphone,   // a sound input
    };

    virtual ~SoundStreams() = default;
    // A stream of `source` at `sampleRate` and `channels`, not started.
    // `device`: the input's name for a microphone; none, the default input.
    virtual std::unique_ptr<SoundStream> createStream(Source source, const std::optional<QString>& device,
                                                      int sampleRate = 48000, int channels = 2) = 0;
};

} // namespace pierlane
