#pragma once

// Live sound from the sound server (PulseAudio, or PipeWire's PulseAudio
// service): the default output's monitor for what the computer plays, the
// chosen or default source for a microphone, read in 10 ms blocks on a
// thread of the stream's own.

#include "platform/SoundStream.h"

namespace pierlane {

class PulseSoundStreams : public SoundStreams {
public:
    // `server` like "unix:/run/user/1000/pulse/native"; empty: the default.
    explicit PulseSoundStreams(const QString& server = {});

    std::unique_ptr<SoundStream> createStream(Source source, const std::optional<QString>& device,
                                              int sampleRate = 48000, int channels = 2) override;

private:
    QString m_server;
};

} // namespace pierlane
