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
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

namespace pierlane {

class PermissionProvider;
class ScriptMicrophone;
class ScriptModelSecurity;
class ScriptSpeechDecoder;
class SoundInput;
class StreamingSpeechRecognizer;
class TaskCancellation;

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
        // The model files' checker (the store's).
        std::shared_ptr<const ScriptModelSecurity> security;
        // Opens the bracket around a permission request; dropping what it
        // returns closes it. None: no bracket.
        std::function<std::shared_ptr<void>()> permissionFocus;
        // How long a loaded model is kept after a session, in milliseconds.
        int releaseDelayMs = 30'000;
        // The decoder's clock (tests); none: the monotonic clock.
        std::function<double()> uptime;
    };

    explicit ScriptVoiceService(Backends backends, QObject* parent = nullptr);
    // Ends the session and waits for the decoder's thread.
    ~ScriptVoiceService() override;

    void start(ScriptModelTier model, const QString& context, Receive receive) override;
    void endSession(bool releaseModel) override;

    // Whether a session runs (from start until it ends or fails).
    bool hasSession() const { return m_sessionRunning; }

private:
    void beginSession(const QUuid& generation, ScriptModelTier model, const QString& context);
    void listen(const QUuid& generation, const QString& context);
    void fail(const QUuid& generation, const QString& sentence);
    // Runs `job` on the decoder's thread, after every job before it.
    void onDecoder(std::function<void(ScriptSpeechDecoder&)> job);

    Backends m_backends;
    std::unique_ptr<ScriptMicrophone> m_microphone;
    std::unique_ptr<ScriptSpeechDecoder> m_decoder;
    // One thread: the only one that touches the decoder.
    QThreadPool m_decoderThread;
    QUuid m_generation;
    bool m_sessionRunning = false;
    std::shared_ptr<TaskCancellation> m_cancel;
    Receive m_receive;
    QTimer m_releaseTimer;
    QUuid m_releaseSession;
};

} // namespace pierlane
