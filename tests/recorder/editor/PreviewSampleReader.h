#pragma once

// A media reader for the editor preview fixture's runs: it reads any file
// named as the fixture's sample as a six-second 960 x 600 silent movie at 30
// frames a second (the in-memory encoder writes no real MP4), and every other
// path as the in-memory reader does. With the gate shut, a probe waits until
// it opens.

#include "platform/memory/MemoryMediaAssetReader.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editor/RecorderPreviewFixture.h"

#include <QSemaphore>

#include <atomic>

namespace pierlane::test {

class PreviewSampleReader : public MediaAssetReader {
public:
    ~PreviewSampleReader() override { open(); }

    void shut() { m_shut = true; }
    void open()
    {
        if (m_shut.exchange(false))
            m_gate.release(1000);
    }

    std::shared_ptr<const MediaFileAsset> loadAsset(const QString& path) override
    {
        if (m_shut)
            m_gate.acquire();
        if (path.endsWith(RecorderPreviewFixture::fileName))
            m_memory.addFile(path, VideoEditModelFixture::fileOf(VideoEditTake().lasting(6).sized(960, 600).silent()));
        return m_memory.loadAsset(path);
    }
    std::unique_ptr<MediaVideoFrameReader> openVideo(const MediaFileAsset& asset, MediaTrackID trackID,
                                                     MediaTime start, const MediaVideoReadSettings& settings) override
    {
        return m_memory.openVideo(asset, trackID, start, settings);
    }
    std::unique_ptr<MediaAudioReader> openAudio(const MediaFileAsset& asset, MediaTrackID trackID, MediaTime start,
                                                const MediaAudioReadSettings& settings) override
    {
        return m_memory.openAudio(asset, trackID, start, settings);
    }

private:
    MemoryMediaAssetReader m_memory;
    std::atomic<bool> m_shut{false};
    QSemaphore m_gate;
};

} // namespace pierlane::test
