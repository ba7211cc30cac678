#pragma once

// Sound played through the PulseAudio server (or PipeWire's PulseAudio
// service): one playback stream to the default output per start(), float
// samples written as they come. The played position is what was written
// less what the server says it still holds before the speaker.

#include "platform/AudioOutput.h"

#include <atomic>
#include <mutex>

struct pa_simple;

namespace pierlane {

class PulseAudioOutput : public AudioOutput {
public:
    // `server` empty: the session's sound server (PULSE_SERVER or the
    // default socket). `device` empty: the server's default output.
    explicit PulseAudioOutput(QString server = {}, QString device = {});
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    bool start(const Format& format) override;
    void stop() override;
    void write(const float* samples, int frameCount) override;
    qint64 playedFrames() const override;
    qint64 writtenFrames() const override;
    QString errorString() const override;

private:
    void updatePlayed();

    QString m_server;
    QString m_device;
    pa_simple* m_stream = nullptr;
    Format m_format;
    std::atomic<qint64> m_written = 0;
    mutable std::mutex m_playedMutex;
    // Heard as of the last write, and when that was (steady clock, ns).
    qint64 m_played = 0;
    qint64 m_playedAt = 0;
    mutable std::mutex m_errorMutex;
    QString m_error;
};

} // namespace pierlane
