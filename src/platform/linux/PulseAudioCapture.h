#pragma once

// Voice memos from the sound server: the default source of PulseAudio (or a
// PipeWire server speaking its protocol), read as 32-bit float samples on a
// capture thread of each recorder, encoded with FFmpeg's AAC encoder and
// written as MPEG-4 audio (.m4a) straight into the file the recorder made.

#include "platform/AudioCapture.h"

namespace pierlane {

class PulseAudioCapture : public AudioCapture {
public:
    // `server` empty: the session's sound server (PULSE_SERVER or the
    // default socket).
    explicit PulseAudioCapture(QString server = {});
    ~PulseAudioCapture() override;

    std::unique_ptr<AudioRecorder> createRecorder(const QString& folder, const QString& stem,
                                                  const QString& extension, const Settings& settings,
                                                  QString* failure) override;

private:
    QString m_server;
};

} // namespace pierlane
