#include "recorder/editing/VideoEditModel.h"

#include "platform/MediaAssetReader.h"
#include "platform/MediaPlayer.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/project/RecorderProjectPaths.h"
#include "recorder/project/RecorderTimelineError.h"
#include "recorder/render/RecorderTimeline.h"
#include "recorder/render/VideoEditService.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <exception>

// Loading a take: the entry resets the editor at once; the file is probed,
// and its sidecar and webcam companion looked for, off the main thread (a
// probe of a large or slow file blocks); each result comes back with the
// load's token and is dropped when a newer load or close() has renewed the
// generation in between.

namespace pierlane {

namespace {

// What a probe, a check or a scene rule threw, as the user reads it.
QString failureSentence(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MediaAssetError& error) {
        return error.message();
    } catch (const RecordingException& error) {
        return error.error().errorDescription();
    } catch (const RecorderTimelineException& error) {
        return error.errorDescription();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return RecordingError::empty().errorDescription();
    }
}

// "<name without extension>-webcam.mp4" in the take's folder.
QUrl webcamCompanion(const QUrl& take)
{
    const QFileInfo info(take.toLocalFile());
    return QUrl::fromLocalFile(info.dir().filePath(info.completeBaseName() + QStringLiteral("-webcam.mp4")));
}

struct TakeCompanions {
    std::optional<RecordingMotionTrack> sidecar;
    std::optional<QUrl> webcam;
};

// The take as it is, its first video track turned upright at its own size
// and frame rate: what plays until the styled preview is built.
MediaPlayerItem plainItem(const std::shared_ptr<const MediaFileAsset>& asset, const MediaAssetTrack& video)
{
    const QRectF bounds = video.transformedBounds();
    MediaVideoCompositionLayerInstruction layer(video.trackID);
    layer.setTransform(video.preferredTransform * QTransform::fromTranslate(-bounds.x(), -bounds.y()),
                       MediaTime::fromRational(0, MediaTime::renderTimescale));
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    instruction->setTimeRange({MediaTime::fromRational(0, MediaTime::renderTimescale), asset->duration()});
    instruction->setLayerInstructions({layer});

    const double rate = VideoEditService::frameRate(RecorderExportSettings::FrameRate::source, video.nominalFrameRate);
    MediaPlayerItem item;
    item.asset = asset;
    item.videoComposition.renderSize = bounds.size().toSize().expandedTo(QSize(1, 1));
    item.videoComposition.frameDuration = MediaTime::fromRational(
        std::max<qint64>(1, std::llround(MediaTime::renderTimescale / rate)), MediaTime::renderTimescale);
    item.videoComposition.instructions = {instruction};
    return item;
}

} // namespace

void VideoEditModel::load(const QUrl& url)
{
    if (m_exporting || m_choosingDestination)
        return;
    // After a failed load the duration is 0, so the same file loads again.
    if (m_source == url && m_duration != 0)
        return;

    // The field is overwritten below; the cancelled body ends at its next
    // step without a word, its token being stale by then.
    if (m_task)
        m_task->cancel();
    cancelTextAnalysis();
    cancelMotionProcessing();
    cancelProjectWork();
    cancelTask(m_previewTask);

    m_generation = QUuid::createUuid();
    const QUuid token = m_generation;

    m_applyingProject = true;
    publishSource(url);
    publish(m_loading, true);
    publish(m_duration, 0.0);
    publish(m_error, std::nullopt);
    publish(m_exportedURL, std::nullopt);
    publish(m_clips, std::vector<RecorderClip>{});
    setZoomRegions({});
    setRenderOptions(editorRenderOptions());
    setExportSettings(editorExportSettings());
    m_projectHistory.reset();
    publish(m_projectURL, std::nullopt);
    m_savedProject.reset();
    publish(m_hasUnsavedChanges, false);
    publish(m_selectedClipID, std::nullopt);
    publish(m_selectedZoomID, std::nullopt);
    publish(m_selectedAnnotationID, std::nullopt);
    publish(m_selectedCaptionID, std::nullopt);
    publish(m_selectedAudioID, std::nullopt);
    m_timelineAsset.reset();
    m_baseComposition.reset();
    m_timelineSegments.clear();
    m_authorizedMediaURLs = {RecorderProjectPaths::standardized(url)};
    m_applyingProject = false;

    cancelTask(m_thumbnailTask);
    publish(m_thumbnails, std::vector<VideoEditThumbnail>{});
    publish(m_playhead, 0.0);
    m_isSeeking = false;
    publish(m_videoSize, QSizeF(0, 0));
    publish(m_frameRate, 0.0f);
    publish(m_hasAudio, false);
    publish(m_motionTrack, std::nullopt);
    m_sourceMotionTrack.reset();
    publish(m_motionFocusEdits, std::vector<RecorderMotionFocus>{});
    publish(m_textMoments, QList<RecorderTextMoment>{});
    publish(m_textAnalysisMessage, std::nullopt);

    m_seekGeneration = QUuid::createUuid();
    pause();
    m_player->replaceCurrentItem(std::nullopt);

    // The body: this task stands for the whole load (the Cancel button
    // cancels it); its steps run on the pool and come back here.
    auto body = std::make_shared<VideoEditTask>();
    m_task = body;
    MediaAssetReader* reader = m_services.reader;
    VideoEditTask::start<std::shared_ptr<const MediaFileAsset>>(
        this, m_services.pool,
        [reader, url](TaskCancellation&) {
            // Only local files are probed: a reader handed an address would
            // go out to the network for it.
            if (!url.isLocalFile())
                throw MediaAssetError(MediaAssetError::Kind::missing, url.toString());
            return reader->loadAsset(url.toLocalFile());
        },
        [this, token, body, url](VideoEditTask::Outcome<std::shared_ptr<const MediaFileAsset>> probed) {
            if (loadStopped(token, body))
                return;
            if (const auto* failure = std::get_if<std::exception_ptr>(&probed)) {
                loadFailed(token, failureSentence(*failure));
                return;
            }
            takeProbed(token, body, url, std::get<std::shared_ptr<const MediaFileAsset>>(probed));
        },
        m_backendWork);
}

bool VideoEditModel::loadStopped(const QUuid& token, const std::shared_ptr<VideoEditTask>& body)
{
    if (m_generation != token)
        return true;
    if (body->isCancelled()) {
        loadEnded(token);
        return true;
    }
    return false;
}

void VideoEditModel::takeProbed(const QUuid& token, const std::shared_ptr<VideoEditTask>& body, const QUrl& url,
                                const std::shared_ptr<const MediaFileAsset>& asset)
{
    const MediaTime length = asset->duration();
    const std::vector<MediaAssetTrack> video = asset->tracks(MediaType::video);
    if (!length.isNumeric() || !std::isfinite(length.seconds()) || length.seconds() < 0.1 || video.empty()) {
        loadFailed(token, RecordingError::empty().errorDescription());
        return;
    }
    const QSizeF shown = video.front().transformedBounds().size();
    if (!std::isfinite(shown.width()) || !std::isfinite(shown.height()) || !(shown.width() > 0)
        || !(shown.height() > 0)) {
        loadFailed(token, RecordingError::empty().errorDescription());
        return;
    }
    publish(m_videoSize, shown);
    const double nominal = video.front().nominalFrameRate;
    publish(m_frameRate, std::isfinite(nominal) && nominal > 0 ? float(nominal) : 0.0f);
    publish(m_hasAudio, asset->hasAudio());

    // The sidecar is read, and the companion looked for, off the main
    // thread: both touch the file system.
    const QUrl candidate = webcamCompanion(url);
    VideoEditTask::start<TakeCompanions>(
        this, m_services.pool,
        [url, candidate](TaskCancellation&) {
            TakeCompanions found;
            found.sidecar = RecordingMotionTrack::load(url);
            if (url.isLocalFile() && QFileInfo::exists(candidate.toLocalFile()))
                found.webcam = candidate;
            return found;
        },
        [this, token, body, url, asset](VideoEditTask::Outcome<TakeCompanions> read) {
            if (loadStopped(token, body))
                return;
            TakeCompanions found;
            // Reading them never fails; a sidecar that cannot be read is none.
            if (auto* companions = std::get_if<TakeCompanions>(&read))
                found = std::move(*companions);
            takeCompanionsRead(token, url, asset, std::move(found.sidecar), found.webcam);
        },
        m_backendWork);
}

void VideoEditModel::takeCompanionsRead(const QUuid& token, const QUrl& url,
                                        const std::shared_ptr<const MediaFileAsset>& asset,
                                        std::optional<RecordingMotionTrack> sidecar,
                                        const std::optional<QUrl>& webcam)
{
    m_sourceMotionTrack = std::move(sidecar);
    // The take has no pointer in its pictures: the editor draws one from the
    // samples. These writes react, but the reactions refuse while loading.
    if (m_sourceMotionTrack && m_sourceMotionTrack->sourceCursorHidden.value_or(false)
        && m_sourceMotionTrack->pointerSamples && !m_sourceMotionTrack->pointerSamples->empty()) {
        RecorderRenderOptions options = m_renderOptions;
        options.cursor.drawnCursor = true;
        setRenderOptions(std::move(options));
    }
    if (webcam) {
        m_authorizedMediaURLs.insert(RecorderProjectPaths::standardized(*webcam));
        RecorderRenderOptions options = m_renderOptions;
        options.webcamURL = *webcam;
        setRenderOptions(options);
        options.webcamSegments.clear();
        setRenderOptions(options);
        options.webcamPosition = RecorderWebcamPosition::bottomRight;
        setRenderOptions(options);
        // The editor's overlay, drawn round when a camera was recorded.
        options.webcamStyle = editorRenderOptions().webcamStyle;
        options.webcamStyle.roundness = 1.0;
        setRenderOptions(std::move(options));
    }

    m_applyingProject = true;
    const double seconds = asset->duration().seconds();
    publish(m_duration, seconds);
    setTrimStart(0);
    setTrimEnd(m_duration);
    try {
        RecorderClip scene{QUuid::createUuid(), url, 0, seconds, 1};
        scene.validate();
        publish(m_clips, std::vector<RecorderClip>{scene});
        m_timelineSegments = RecorderTimeline::segments(m_clips);
    } catch (...) {
        loadFailed(token, failureSentence(std::current_exception()));
        return;
    }
    publish(m_selectedClipID, m_clips.front().id);
    m_timelineAsset = asset;
    // Without the look: the styled item follows from updatePreviewStyle().
    m_player->replaceCurrentItem(plainItem(asset, asset->tracks(MediaType::video).front()));
    m_applyingProject = false;
    publish(m_loading, false);

    initializeProjectHistory();
    rebuildMotion();
    updatePreviewStyle();
    loadThumbnails(asset, token);
    loadEnded(token);
}

void VideoEditModel::loadFailed(const QUuid& token, const QString& sentence)
{
    if (m_generation != token)
        return;
    if (m_duration != 0) {
        // Failing after the duration was set: left there, the file would
        // look loaded and load() would refuse to try it again.
        m_applyingProject = true;
        publish(m_clips, std::vector<RecorderClip>{});
        m_timelineSegments.clear();
        publish(m_duration, 0.0);
        setTrimStart(0);
        setTrimEnd(0);
    }
    m_applyingProject = false;
    publish(m_error, sentence);
    loadEnded(token);
}

void VideoEditModel::loadEnded(const QUuid& token)
{
    if (m_generation != token)
        return;
    publish(m_loading, false);
    m_task.reset();
}

} // namespace pierlane
