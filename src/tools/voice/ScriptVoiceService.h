#pragma once

// The program's voice source. Asked to follow the speaker through a text
// with a voice model, it asks for the microphone, loads the model, starts
// capture, runs the decoding loop off the main thread and reports states,
// reading progress and the microphone level on the main thread until the
// session is ended or fails. The loaded model is kept for 30 seconds after
// a session ends, so that a resumed reading starts at once.
//
// Built once by the application root over the platform's sound input,
// speech recogniser and permissions, and handed to the script reader.
// Main thread only.

#include "tools/voice/ScriptVoiceProviding.h"

#include <QObject>

#include <memory>

namespace pierlane {

class PermissionProvider;
class SoundInput;
class StreamingSpeechRecognizer;

class ScriptVoiceService : public QObject, public ScriptVoiceProviding {
    Q_OBJECT

public:
    struct Backends {
        // The microphone: the sound server's default source.
        SoundInput* soundInput = nullptr;
        // The on-device streaming recogniser.
        StreamingSpeechRecognizer* recognizer = nullptr;
        // Microphone access.
        PermissionProvider* permissions = nullptr;
    };

    explicit ScriptVoiceService(Backends backends, QObject* parent = nullptr);
    ~ScriptVoiceService() override;

    void start(ScriptModelTier model, const QString& context, Receive receive) override;
    void endSession(bool releaseModel) override;

private:
    Backends m_backends;
};

} // namespace pierlane
