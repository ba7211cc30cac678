#include "platform/MediaExportSession.h"

#include "platform/MediaAudioMixer.h"

#include "platform/MediaAssetReader.h"
#include "platform/MediaAudioTimeStretch.h"
#include "platform/MediaComposition.h"
#include "platform/MediaFileWriter.h"
#include "platform/MediaSample.h"
#include "platform/MediaVideoCompositor.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pierlane {

namespace {

const QString exportFailed = QStringLiteral("Video export failed.");

// Ends the export with a sentence for the user.
struct ExportFailure {
    QString error;
};
struct ExportCancelled {};

// The edit as a composition: a file's tracks each play whole, as they are.
std::shared_ptr<const MediaComposition> compositionOf(const std::shared_ptr<const MediaAsset>& asset)
{
    if (auto composition = std::dynamic_pointer_cast<const MediaComposition>(asset))
        return composition;
    auto composition = std::make_shared<MediaComposition>();
    if (!asset)
        return composition;
    for (const MediaAssetTrack& track : asset->tracks()) {
        MediaCompositionTrack* copy = composition->addMutableTrack(track.mediaType, track.trackID);
        if (!copy)
            throw ExportFailure{exportFailed};
        copy->setPreferredTransform(track.preferredTransform);
        if (!track.timeRange.isEmpty())
            copy->insertTimeRange(track.timeRange, asset, track.trackID, track.timeRange.start);
    }
    return composition;
}

// The pictures one video track shows, read in order: one reader for each
// segment the edit reaches, seeking only when the edit goes back.
class TrackPictures {
public:
    explicit TrackPictures(MediaAssetReader& reader)
        : m_reader(reader)
    {
    }

    std::optional<QImage> picture(const MediaCompositionSourceTime& shown)
    {
        if (!shown.source)
            return std::nullopt;
        if (!m_frames || shown.segmentIndex != m_segment) {
            m_frames = m_reader.openVideo(*shown.source, shown.sourceTrackID, shown.sourceTime);
            m_segment = shown.segmentIndex;
            restart();
        } else if (shown.sourceTime < m_asked) {
            m_frames->seek(shown.sourceTime);
            restart();
        }
        m_asked = shown.sourceTime;
        // A picture belongs to the times from its own on; a millionth of a
        // second covers the rounding of a scaled segment's times.
        const double wanted = shown.sourceTime.seconds() + 1e-6;
        // Only the picture shown is made: the next one's time is read
        // without it, so no picture waits converted ahead of its turn.
        for (std::optional<MediaTime> next; (next = m_frames->nextTime()) && next->seconds() <= wanted;) {
            std::optional<MediaDecodedVideoFrame> frame = m_frames->nextFrame();
            if (!frame)
                break;
            m_current = std::move(frame);
        }
        // Before the first picture the first shows; after the last, the last.
        if (!m_current)
            m_current = m_frames->nextFrame();
        if (!m_current)
            return std::nullopt;
        return m_current->image;
    }

private:
    void restart() { m_current.reset(); }

    MediaAssetReader& m_reader;
    std::unique_ptr<MediaVideoFrameReader> m_frames;
    int m_segment = -1;
    MediaTime m_asked = MediaTime::invalid();
    std::optional<MediaDecodedVideoFrame> m_current;
};

// The standard composing: the layers, the first on top, each turned by its
// transform, over the background colour. Draws at once, on the caller's
// thread.
class StandardVideoCompositor : public MediaVideoCompositor {
public:
    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override
    {
        const auto* instruction
            = dynamic_cast<const MediaVideoCompositionInstruction*>(request->videoCompositionInstruction().get());
        // One opaque picture that fills the frame as it stands is the frame
        // itself: clearing, filling and drawing it again would only copy it.
        if (instruction && instruction->layerInstructions().size() == 1) {
            const MediaVideoCompositionLayerInstruction& layer = instruction->layerInstructions().front();
            const std::optional<QImage> picture = request->sourceFrame(layer.trackID());
            if (picture && picture->size() == request->renderSize() && picture->format() == QImage::Format_RGB32
                && layer.transform(request->compositionTime()).isIdentity()) {
                request->finish(*picture);
                return;
            }
        }
        QImage frame = request->newFrame();
        if (instruction) {
            frame.fill(instruction->backgroundColor());
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const auto& layers = instruction->layerInstructions();
            for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
                const std::optional<QImage> picture = request->sourceFrame(layer->trackID());
                if (!picture)
                    continue;
                painter.setTransform(layer->transform(request->compositionTime()));
                painter.drawImage(QPointF(0, 0), *picture);
            }
        }
        request->finish(std::move(frame));
    }
    void cancelAllPendingRequests() override {}
};

} // namespace

// The allocator keeps what it was given back for later; an export frees
// hundreds of megabytes of pictures and encoder buffers at its end, which
// would stay resident until the next export, spread where that one does
// not reuse them.
void MediaExportSession::returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

MediaExportSession::MediaExportSession(std::shared_ptr<const MediaAsset> asset, MediaAssetReader& reader,
                                       MediaAudioTimeStretch& timeStretch, MediaFileEncoder& encoder)
    : m_asset(std::move(asset))
    , m_reader(reader)
    , m_timeStretch(timeStretch)
    , m_encoder(encoder)
{
}

MediaExportSession::~MediaExportSession()
{
    cancelExport();
    if (m_thread.joinable())
        m_thread.join();
}

void MediaExportSession::exportAsynchronously(std::function<void()> completion)
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable() || m_status != Status::waiting)
        return;
    m_completion = std::move(completion);
    m_thread = std::thread([this] { run(); });
}

void MediaExportSession::cancelExport()
{
    m_cancelled.store(true);
}

MediaExportSession::Status MediaExportSession::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

QString MediaExportSession::errorDescription() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void MediaExportSession::end(Status status, const QString& error)
{
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_error = status == Status::failed ? (error.isEmpty() ? exportFailed : error) : QString();
    }
    if (m_completion)
        m_completion();
}

void MediaExportSession::run()
{
    {
        std::lock_guard lock(m_mutex);
        m_status = Status::exporting;
    }
    std::unique_ptr<MediaFileWriter> writer;
    bool madeFile = false;
    // Stops the writer and takes away the file it made.
    const auto discard = [&] {
        if (writer) {
            writer->cancelWriting();
            writer.reset();
        }
        if (madeFile)
            QFile::remove(m_outputPath);
    };
    const auto checkCancelled = [&] {
        if (m_cancelled.load())
            throw ExportCancelled{};
    };
    const auto waitUntilReady = [&](int track) {
        while (!writer->isReadyForMoreMediaData(track)) {
            checkCancelled();
            if (writer->status() != MediaFileWriter::Status::writing)
                throw ExportFailure{writer->errorDescription()};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };

    Status outcome = Status::failed;
    QString failureText;
    try {
        checkCancelled();
        const std::shared_ptr<const MediaComposition> composition = compositionOf(m_asset);
        const MediaVideoComposition& video = m_videoComposition;
        const double frameSeconds = video.frameDuration.isNumeric() ? video.frameDuration.seconds() : 0;
        if (!(frameSeconds > 0) || video.renderSize.width() < 2 || video.renderSize.height() < 2)
            throw ExportFailure{QStringLiteral("The video has no frame size or frame rate to export.")};
        const MediaTimeRange whole{MediaTime::fromRational(0, MediaTime::renderTimescale), composition->duration()};
        const MediaTimeRange range = m_timeRange ? m_timeRange->intersection(whole) : whole;
        if (range.isEmpty())
            throw ExportFailure{QStringLiteral("There is nothing to export in the chosen time range.")};
        const double seconds = range.duration().seconds();
        const qint64 frameCount = std::max<qint64>(1, qint64(std::ceil(seconds / frameSeconds - 1e-6)));
        const qint64 soundFrames = qint64(std::llround(seconds * sampleRate));

        QString error;
        writer = m_encoder.createWriter(m_outputPath, &error, MediaFileLayout::faststart);
        if (!writer)
            throw ExportFailure{error.isEmpty() ? QStringLiteral("The output file could not be created.") : error};
        madeFile = true;
        MediaVideoTrackSettings videoSettings;
        videoSettings.width = video.renderSize.width();
        videoSettings.height = video.renderSize.height();
        // About a fifth of a bit a pixel: a high quality for screen content.
        videoSettings.averageBitRate = std::max<qint64>(
            1'000'000, qint64(double(videoSettings.width) * videoSettings.height * video.frameRate() * 0.2));
        videoSettings.nominalFrameRate = std::max(1, int(std::lround(video.frameRate())));
        videoSettings.keyFrameIntervalSeconds = 2;
        videoSettings.expectsMediaDataInRealTime = false;
        if (!writer->addVideoTrack(videoSettings))
            throw ExportFailure{writer->errorDescription()};
        MediaAudioMixer sound(composition, m_audioMix, m_reader, m_timeStretch, sampleRate, channels);
        // The mixer counts frames from the asset's start, the export from
        // the range's.
        const qint64 soundOrigin = qint64(std::llround(range.start.seconds() * sampleRate));
        std::optional<int> soundTrack;
        if (sound.hasTracks()) {
            MediaAudioTrackSettings audioSettings;
            audioSettings.sampleRate = sampleRate;
            audioSettings.channels = channels;
            audioSettings.bitRate = 192000;
            audioSettings.expectsMediaDataInRealTime = false;
            soundTrack = writer->addAudioTrack(audioSettings);
            if (!soundTrack)
                throw ExportFailure{QStringLiteral("The sound could not be encoded.")};
        }
        if (!writer->startWriting())
            throw ExportFailure{writer->errorDescription()};
        writer->startSession(MediaTime::fromRational(0, MediaTime::renderTimescale));

        // Two frames draw at once, each on a compositor of its own (a
        // compositor draws its requests one after another), while this
        // thread reads the pictures of the next ones and writes the finished
        // ones in order. Two keep the encoder busy; each frame more in
        // flight holds about 20 MB of pictures and gains little, the
        // encoder being the slower part.
        constexpr int depth = 2;
        std::vector<std::unique_ptr<MediaVideoCompositor>> compositors;
        for (int k = 0; k < depth; ++k) {
            std::unique_ptr<MediaVideoCompositor> compositor
                = video.customVideoCompositor ? video.customVideoCompositor() : nullptr;
            if (!compositor)
                compositor = std::make_unique<StandardVideoCompositor>();
            compositors.push_back(std::move(compositor));
        }
        std::map<MediaTrackID, TrackPictures> pictures;
        qint64 soundWritten = 0;
        std::vector<float> mix;

        const auto writeSoundUntil = [&](qint64 until) {
            until = std::min(until, soundFrames);
            while (soundTrack && soundWritten < until) {
                checkCancelled();
                const int count = int(std::min<qint64>(until - soundWritten, sampleRate / 10));
                mix = sound.mix(soundOrigin + soundWritten, count);
                if (sound.refusedSpeed())
                    throw ExportFailure{QStringLiteral("The sound of a scene cannot be played at its speed.")};
                for (float& sample : mix)
                    sample = std::clamp(sample, -1.0f, 1.0f);
                MediaAudioBuffer buffer;
                buffer.format = MediaAudioBuffer::SampleFormat::f32;
                buffer.sampleRate = sampleRate;
                buffer.channels = channels;
                buffer.frameCount = count;
                buffer.data = mix.data();
                waitUntilReady(*soundTrack);
                if (!writer->appendAudio(*soundTrack, buffer, MediaTime::fromRational(soundWritten, sampleRate)))
                    throw ExportFailure{writer->errorDescription()};
                soundWritten += count;
            }
        };

        const auto frameOffset = [&](qint64 index) {
            return MediaTime::fromRational(video.frameDuration.value * index, video.frameDuration.timescale);
        };
        const auto startFrame = [&](qint64 index) {
            const MediaTime time = range.start + frameOffset(index);
            const std::shared_ptr<const MediaVideoInstruction> instruction = video.instruction(time);
            std::map<MediaTrackID, QImage> sources;
            if (instruction) {
                const std::vector<MediaCompositionTrackTime> evaluated = composition->evaluate(time);
                for (const MediaTrackID trackID : instruction->requiredSourceTrackIDs()) {
                    const auto shown = std::find_if(evaluated.begin(), evaluated.end(), [&](const auto& track) {
                        return track.trackID == trackID && track.mediaType == MediaType::video;
                    });
                    if (shown == evaluated.end() || !shown->shown)
                        continue;
                    auto reader = pictures.try_emplace(trackID, m_reader).first;
                    if (std::optional<QImage> picture = reader->second.picture(*shown->shown))
                        sources.emplace(trackID, std::move(*picture));
                }
            }
            return MediaPendingComposition::start(*compositors[std::size_t(index % depth)], time, instruction,
                                                  std::move(sources), video.renderSize);
        };
        // Frames drawing, oldest first; left behind by a failure or a
        // cancellation, their compositors cancel and wait for them.
        std::deque<MediaPendingComposition> drawing;
        qint64 started = 0;

        for (qint64 index = 0; index < frameCount; ++index) {
            while (started < frameCount && started - index < depth) {
                checkCancelled();
                drawing.push_back(startFrame(started));
                ++started;
            }
            const MediaTime offset = frameOffset(index);
            MediaPendingComposition pending = std::move(drawing.front());
            drawing.pop_front();
            const MediaVideoCompositionRequest::Outcome outcome
                = *pending.wait([this] { return m_cancelled.load(); }, MediaCompositionStop::cancelAndWait);
            if (outcome.kind == MediaVideoCompositionRequest::Outcome::Kind::cancelled)
                throw ExportCancelled{};
            if (outcome.kind == MediaVideoCompositionRequest::Outcome::Kind::error)
                throw ExportFailure{outcome.error};
            QImage frame = std::move(outcome.frame);
            if (frame.size() != video.renderSize)
                frame = frame.scaled(video.renderSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32)
                frame = frame.convertToFormat(QImage::Format_RGB32);
            waitUntilReady(MediaFileWriter::videoTrack);
            if (!writer->appendVideo(MediaVideoFrame::fromImage(frame), offset, video.frameDuration))
                throw ExportFailure{writer->errorDescription()};
            writeSoundUntil(qint64(std::llround(double(index + 1) * frameSeconds * sampleRate)));
            m_progress.store(double(index + 1) / double(frameCount));
        }
        writeSoundUntil(soundFrames);
        checkCancelled();
        writer->endSession(range.duration());
        writer->markAsFinished(MediaFileWriter::videoTrack);
        if (soundTrack)
            writer->markAsFinished(*soundTrack);
        if (!writer->finishWriting())
            throw ExportFailure{writer->errorDescription()};
        writer.reset();
        outcome = Status::completed;
    } catch (const ExportCancelled&) {
        discard();
        outcome = Status::cancelled;
    } catch (const ExportFailure& failure) {
        discard();
        failureText = failure.error;
    } catch (const MediaAssetError& failure) {
        discard();
        failureText = failure.message();
    } catch (const std::exception& failure) {
        discard();
        failureText = QString::fromUtf8(failure.what());
    }
    // Everything the export drew with is gone now: its memory goes back to
    // the system before the export says it ended.
    returnFreedMemory();
    end(outcome, failureText);
}

} // namespace pierlane
