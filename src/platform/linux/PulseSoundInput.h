#pragma once

// Live sound from PulseAudio (or PipeWire speaking its protocol) through
// libpulse-simple: each open() is a record stream of its own on a capture
// thread, reading 32-bit float sound in buffers of about 20 ms. The default
// microphone is the server's default source unless that is a monitor, else
// its first source that is not; "@DEFAULT_SOURCE@" is the default source
// whatever it is (what a voice memo records), "@DEFAULT_MONITOR@" the
// default output's monitor.

#include "platform/SoundInput.h"

namespace pierlane {

class PulseSoundInput : public SoundInput {
public:
    // `server` empty: the session's sound server (PULSE_SERVER or the
    // default socket).
    explicit PulseSoundInput(QString server = {});
    ~PulseSoundInput() override;

    std::unique_ptr<SoundInputStream> open(const QString& source, const Format& format, const QString& streamName,
                                           Sink sink, QString* failure) override;

private:
    QString m_server;
};

} // namespace pierlane
