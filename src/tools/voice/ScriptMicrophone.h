#pragma once

// The default microphone as mono chunks in a batcher: the sound server's
// default source, read as 32-bit float at the source's own rate and with its
// own channels (the recogniser takes any rate), every buffer averaged over
// its channels and appended on the capture thread with the rate it came
// at. A stream that ends by itself
// (the source went away, the server stopped) finishes the batcher with
// `inputChanged`. Main thread only; one per voice service, reused.

#include "tools/voice/ScriptAudioBatcher.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace pierlane {

class SoundInput;
class SoundInputStream;
struct MediaAudioBuffer;

class ScriptMicrophone : public QObject {
    Q_OBJECT

public:
    explicit ScriptMicrophone(SoundInput* input, QObject* parent = nullptr);
    ~ScriptMicrophone() override;

    // Stops any earlier capture and starts a new one. Null, with the
    // failure in `error` (no usable microphone) or `failure` (the sound
    // server's own sentence), when it cannot start.
    std::shared_ptr<ScriptAudioBatcher> start(std::optional<ScriptVoiceError>* error, QString* failure);
    // Stops capture and finishes the batcher normally. Any time, repeatedly.
    void stop();

    // The plain average of a buffer's channels, as floats.
    static std::vector<float> mono(const MediaAudioBuffer& buffer);

private:
    SoundInput* m_input;
    std::unique_ptr<SoundInputStream> m_stream;
    std::shared_ptr<ScriptAudioBatcher> m_batcher;
    // Looks whether the stream ended by itself.
    QTimer m_watch;
};

} // namespace pierlane
