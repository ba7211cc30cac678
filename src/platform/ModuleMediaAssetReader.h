#pragma once

// Media reading through the FFmpeg reader in the media module: FFmpeg is
// mapped the first time a file is probed or read, never by a process that
// reads none. Without the module every file answers as unreadable.

#include "platform/BackendModule.h"
#include "platform/MediaAssetReader.h"


namespace pierlane {

class ModuleMediaAssetReader : public MediaAssetReader {
public:
    // The module's file name and exported factory, as the build makes them.
    static constexpr const char* moduleFileName = "pierlane_media_encoder.so";
    static constexpr const char* factorySymbol = "pierlane_create_media_asset_reader";
    // What the module's factory is: a new reader, owned by the caller.
    using Factory = MediaAssetReader* (*)();

    // Empty `folders`: the running executable's folder.
    explicit ModuleMediaAssetReader(QStringList folders = {});
    ~ModuleMediaAssetReader() override;

    std::shared_ptr<const MediaFileAsset> loadAsset(const QString& path) override;
    std::unique_ptr<MediaVideoFrameReader> openVideo(const MediaFileAsset& asset, MediaTrackID trackID,
                                                     MediaTime start,
                                                     const MediaVideoReadSettings& settings = {}) override;
    std::unique_ptr<MediaAudioReader> openAudio(const MediaFileAsset& asset, MediaTrackID trackID, MediaTime start,
                                                const MediaAudioReadSettings& settings = {}) override;

    // Whether the module has been loaded.
    bool isLoaded() const;

private:
    // The module's reader; throws MediaAssetError (unreadable) without one.
    MediaAssetReader& reader();

    BackendModuleObject<MediaAssetReader> m_reader;
};

} // namespace pierlane
