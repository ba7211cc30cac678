#include "platform/ModuleMediaAssetReader.h"

namespace pierlane {

ModuleMediaAssetReader::ModuleMediaAssetReader(QStringList folders)
    : m_module(QString::fromLatin1(moduleFileName), std::move(folders))
{
}

ModuleMediaAssetReader::~ModuleMediaAssetReader() = default;

MediaAssetReader& ModuleMediaAssetReader::reader()
{
    std::lock_guard lock(m_mutex);
    if (!m_reader) {
        if (auto factory = reinterpret_cast<Factory>(m_module.resolve(factorySymbol)))
            m_reader.reset(factory());
    }
    if (!m_reader)
        throw MediaAssetError(MediaAssetError::Kind::unreadable, QStringLiteral("the media module is not available"));
    return *m_reader;
}

std::shared_ptr<const MediaFileAsset> ModuleMediaAssetReader::loadAsset(const QString& path)
{
    return reader().loadAsset(path);
}

std::unique_ptr<MediaVideoFrameReader> ModuleMediaAssetReader::openVideo(const MediaFileAsset& asset,
                                                                         MediaTrackID trackID, MediaTime start,
                                                                         const MediaVideoReadSettings& settings)
{
    return reader().openVideo(asset, trackID, start, settings);
}

std::unique_ptr<MediaAudioReader> ModuleMediaAssetReader::openAudio(const MediaFileAsset& asset, MediaTrackID trackID,
                                                                    MediaTime start,
                                                                    const MediaAudioReadSettings& settings)
{
    return reader().openAudio(asset, trackID, start, settings);
}

bool ModuleMediaAssetReader::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_reader);
}

} // namespace pierlane
