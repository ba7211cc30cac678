#pragma once

// Sound played through the sound-server stream built into the voice-capture
// module: the sound server's client library is mapped the first time the
// preview plays, never by a process that plays nothing. Without the module
// every start fails in words, and the player plays without sound.

#include "platform/AudioOutput.h"
#include "platform/BackendModule.h"

#include <atomic>

namespace pierlane {

class ModuleAudioOutput : public AudioOutput {
public:
    // The module's file name and exported factory, as the build makes them.
    static constexpr const char* moduleFileName = "pierlane_voice_capture.so";
    static constexpr const char* factorySymbol = "pierlane_create_audio_output";
    // A new output to the session's sound server, owned by the caller.
    using Factory = AudioOutput* (*)();

    // Empty `folders`: the running executable's folder.
    explicit ModuleAudioOutput(QStringList folders = {});
    ~ModuleAudioOutput() override;

    bool start(const Format& format) override;
    void stop() override;
    void write(const float* samples, int frameCount) override;
    qint64 playedFrames() const override;
    qint64 writtenFrames() const override;
    QString errorString() const override;

    // Whether the module has been loaded.
    bool isLoaded() const;

private:
    BackendModuleObject<AudioOutput> m_output;
    // The module's output once a start reached it: the clock's thread reads
    // it while the writing thread starts and writes.
    std::atomic<AudioOutput*> m_started = nullptr;
    std::atomic<bool> m_missing = false;
};

} // namespace pierlane
