#pragma once

// The time stretch through FFmpeg in the media module, loaded the first time
// a stretcher is made. Without the module no stretcher is made (create()
// answers null), and the caller plays the sound re-timed instead.

#include "platform/BackendModule.h"
#include "platform/MediaAudioTimeStretch.h"


namespace pierlane {

class ModuleMediaAudioTimeStretch : public MediaAudioTimeStretch {
public:
    static constexpr const char* moduleFileName = "pierlane_media_encoder.so";
    static constexpr const char* factorySymbol = "pierlane_create_media_audio_time_stretch";
    using Factory = MediaAudioTimeStretch* (*)();

    // Empty `folders`: the running executable's folder.
    explicit ModuleMediaAudioTimeStretch(QStringList folders = {});
    ~ModuleMediaAudioTimeStretch() override;

    std::unique_ptr<MediaAudioTimeStretcher> create(int sampleRate, int channels, double tempo) override;

    bool isLoaded() const;

private:
    BackendModuleObject<MediaAudioTimeStretch> m_stretch;
};

} // namespace pierlane
