/*
 * Forwards media reading calls to a backend reader that m_reader hands out, so callers hold an
 * ordinary MediaAssetReader. The three reading operations go through reader(), which turns a
 * missing backend into an exception, so none of them tests for null. isLoaded() asks the holder
 * directly and therefore doesn't throw that exception.
 */
#include "platform/ModuleMediaAssetReader.h"

namespace pierlane {

ModuleMediaAssetReader::ModuleMediaAssetReader(QStringList folders)
    : m_reader(QString::fromLatin1(moduleFileName), factorySymbol, std::move(folders))
{
}

ModuleMediaAssetReader::~ModuleMediaAssetReader() = default;

MediaAssetReader& ModuleMediaAssetReader::reader()
{
    MediaAssetReader* reader = m_reader.get();
    // Throwing here lets reader() return a reference and makes loadAsset, openVideo and openAudio
    // fail alike.
    if (!reader)
        throw MediaAssetError(MediaAssetError::Kind::unreadable, QStringLiteral("the media module is not available"));
    return *reader;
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
    return m_reader.isLoaded();
}

} // namespace pierlane
