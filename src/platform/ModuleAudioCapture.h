#pragma once

// Voice memos through the sound-server capture built as a loadable module:
// its encoder (FFmpeg) is mapped the first time a take is recorded, never by
// a process that records none. A module that cannot be loaded answers like
// an encoder that is missing.

#include "platform/AudioCapture.h"
#include "platform/BackendModule.h"

namespace pierlane {

class ModuleAudioCapture : public AudioCapture {
public:
    // The module's file name and exported factory, as the build makes them.
    static constexpr const char* moduleFileName = "pierlane_voice_capture.so";
    static constexpr const char* factorySymbol = "pierlane_create_audio_capture";
    // What the module's factory is: a new capture of the session's sound
    // server, owned by the caller.
    using Factory = AudioCapture* (*)();

    // Empty `folders`: the running executable's folder.
    explicit ModuleAudioCapture(QStringList folders = {});
    ~ModuleAudioCapture() override;

    std::unique_ptr<AudioRecorder> createRecorder(const QString& folder, const QString& stem,
                                                  const QString& extension, const Settings& settings,
                                                  QString* failure) override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before a take).
    bool isLoaded() const { return bool(m_capture); }

private:
    BackendModule m_module;
    std::unique_ptr<AudioCapture> m_capture;
};

} // namespace pierlane
