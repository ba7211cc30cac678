#pragma once

// Sound played to the user: a stream of interleaved float samples (-1...1)
// that the sound server plays in order, and how much of it has been heard,
// which is the clock a player keeps its pictures in step with. The preview
// player mixes the edit's sound and writes it here. The application's
// backend is PulseAudio (PulseAudioOutput); tests use MemoryAudioOutput,
// which keeps what it is given and plays it by a test's clock.
//
// Threads: one thread at a time starts, stops and writes (the player's sound
// thread); write() may block briefly while the server's buffer is full.
// playedFrames() and writtenFrames() answer on any thread (the player's
// clock reads them on the main thread).

#include <QString>
#include <QtGlobal>

namespace pierlane {

class AudioOutput {
public:
    struct Format {
        int sampleRate = 48000;
        int channels = 2;

        friend bool operator==(const Format&, const Format&) = default;
    };

    virtual ~AudioOutput() = default;

    // Opens a new stream of `format`, dropping anything still queued from a
    // previous one; the played position starts again from zero. False when
    // the sound server cannot be reached (errorString() says why); the
    // caller then plays without sound.
    virtual bool start(const Format& format) = 0;
    // Ends the stream at once: what is queued is dropped, not played.
    virtual void stop() = 0;
    // Queues `frameCount` frames of the started format. Nothing after a
    // failed start or a stop.
    virtual void write(const float* samples, int frameCount) = 0;
    // Frames of this stream heard so far (at most those written).
    virtual qint64 playedFrames() const = 0;
    // Frames written to this stream so far.
    virtual qint64 writtenFrames() const = 0;
    // Why the last start failed, for a log.
    virtual QString errorString() const = 0;
};

} // namespace pierlane
