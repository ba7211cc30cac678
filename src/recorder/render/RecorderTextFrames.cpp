#include "recorder/render/RecorderTextFrames.h"

#include "platform/MediaAssetReader.h"

#include <atomic>
#include <cmath>
#include <optional>

namespace pierlane {

namespace {

class ReaderFrameGenerator : public RecorderTextFrameGenerator {
public:
    ReaderFrameGenerator(MediaAssetReader& reader, QString path, RecorderTextFrameSettings settings)
        : m_reader(reader)
        , m_path(std::move(path))
        , m_settings(settings)
    {
    }

    RecorderTextFrame frame(double seconds) override
    {
        if (m_cancelled.load())
            return {RecorderTextFrame::Status::cancelled, {}, 0};
        if (!std::isfinite(seconds) || seconds < 0)
            return {};
        try {
            if (!open(seconds))
                return {};
            m_frames->seek(MediaTime::fromRational(std::llround(seconds * MediaTime::trimTimescale),
                                                   MediaTime::trimTimescale));
            std::optional<MediaDecodedVideoFrame> decoded = m_frames->nextFrame();
            if (m_cancelled.load())
                return {RecorderTextFrame::Status::cancelled, {}, 0};
            if (!decoded || decoded->image.isNull())
                return {};
            return {RecorderTextFrame::Status::delivered, upright(decoded->image),
                    shownTime(seconds, decoded->presentationTime)};
        } catch (const std::exception&) {
            // A file that breaks off gives no frame here; the next request
            // seeks afresh.
            return {};
        }
    }

    void cancelAllRequests() override { m_cancelled.store(true); }

private:
    // Probes the file and opens its first video track once; false when it
    // has none or cannot be read, then and for every later request.
    bool open(double seconds)
    {
        if (m_frames)
            return true;
        if (m_unusable)
            return false;
        m_unusable = true;
        const std::shared_ptr<const MediaFileAsset> asset = m_reader.loadAsset(m_path);
        const std::vector<MediaAssetTrack> video = asset->tracks(MediaType::video);
        if (video.empty())
            return false;
        m_track = video.front();
        MediaVideoReadSettings read;
        read.format = QImage::Format_RGB32;
        // A quarter turn swaps the sides: the stored picture fits the box
        // turned as it will be shown.
        const QTransform& turn = m_track.preferredTransform;
        const bool turned = m_settings.appliesPreferredTrackTransform && std::abs(turn.m11()) < 0.5
            && std::abs(turn.m12()) > 0.5;
        read.maximumSize = turned ? QSize(m_settings.maximumHeight, m_settings.maximumWidth)
                                  : QSize(m_settings.maximumWidth, m_settings.maximumHeight);
        m_frames = m_reader.openVideo(*asset, m_track.trackID,
                                      MediaTime::fromRational(std::llround(seconds * MediaTime::trimTimescale),
                                                              MediaTime::trimTimescale),
                                      read);
        m_unusable = false;
        return true;
    }

    QImage upright(const QImage& picture) const
    {
        QImage image = picture;
        // The turn and mirror only: QImage drops where the transform moves
        // the picture, as a frame seen on its own has no place to keep.
        if (m_settings.appliesPreferredTrackTransform && !m_track.preferredTransform.isIdentity())
            image = image.transformed(m_track.preferredTransform);
        const QSize box(m_settings.maximumWidth, m_settings.maximumHeight);
        if (image.width() > box.width() || image.height() > box.height())
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    double shownTime(double asked, MediaTime presentation) const
    {
        const double at = presentation.seconds();
        if (std::isfinite(at) && at >= asked - m_settings.toleranceBefore && at <= asked + m_settings.toleranceAfter)
            return at;
        return asked;
    }

    MediaAssetReader& m_reader;
    QString m_path;
    RecorderTextFrameSettings m_settings;
    std::atomic<bool> m_cancelled{false};
    bool m_unusable = false;
    MediaAssetTrack m_track;
    std::unique_ptr<MediaVideoFrameReader> m_frames;
};

} // namespace

RecorderTextFrameSource readerTextFrames(MediaAssetReader& reader)
{
    return [&reader](const QString& path, const RecorderTextFrameSettings& settings) {
        return std::make_shared<ReaderFrameGenerator>(reader, path, settings);
    };
}

} // namespace pierlane
