#include "recorder/editing/VideoEditModel.h"

#include "recorder/capture/RecorderMotionProcessor.h"
#include "recorder/editing/VideoEditErrors.h"
#include "recorder/project/RecorderProjectPaths.h"
#include "recorder/render/RecorderTextAnalysis.h"
#include "recorder/render/VideoEditService.h"

#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// A slider drag writes a field for every mouse move, faster than a screen
// shows frames: builds start at most this often, each with the newest edit.
constexpr std::chrono::milliseconds previewFrameInterval{16};

// A moment counts as shown by a scene a hair past either end of it, as
// RecorderTimelineSegment::sourceTime does the other way round.
constexpr double sceneEdgeTolerance = 1e-9;

// The number of focus points beyond which a text moment adds none.
constexpr std::size_t focusPointLimit = 12;

const QString noTextFoundMessage = QStringLiteral("No readable text found in the sampled frames.");
// What the scan says when the application has no text recogniser.
const QString textScanUnavailableMessage = QStringLiteral("Text recognition is not available.");

QString foundTextMessage(qsizetype count)
{
    return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" text moments in sampled frames.");
}

// Whether a scene plays the recording `source` (standardized).
bool playsSource(const RecorderTimelineSegment& segment, const QUrl& source)
{
    return segment.speed > 0 && RecorderProjectPaths::standardized(segment.sourceURL) == source;
}

// How far into the recording `source` a text scan must read to reach every
// moment the scenes show; 0 when no scene plays it.
double farthestShownTime(const QUrl& source, const std::vector<RecorderTimelineSegment>& segments)
{
    const QUrl shown = RecorderProjectPaths::standardized(source);
    double farthest = 0;
    for (const RecorderTimelineSegment& segment : segments)
        if (playsSource(segment, shown) && std::isfinite(segment.sourceEnd))
            farthest = std::max(farthest, segment.sourceEnd);
    return farthest;
}

} // namespace

// ---- the preview -----------------------------------------------------------

void VideoEditModel::updatePreviewStyle()
{
    if (!m_timelineAsset && !m_player->currentItem())
        return;
    if (m_loading)
        return;
    cancelTask(m_previewTask);
    pause();
    publish(m_exportedURL, std::nullopt);
    // The build in flight is stale from here on; the next one starts once
    // this burst of edits has had its turn of the event loop.
    m_previewGeneration = QUuid::createUuid();
    m_previewScheduledToken = m_previewGeneration;
    if (m_previewBuildPending)
        return;
    m_previewBuildPending = true;
    const auto sinceLast = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  m_previewBuildStarted);
    const auto delay = std::clamp(previewFrameInterval - sinceLast, std::chrono::milliseconds(0), previewFrameInterval);
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] { startPreviewBuild(); });
}

void VideoEditModel::startPreviewBuild()
{
    m_previewBuildPending = false;
    // close() or a load renewed things since the build was asked for.
    if (m_previewScheduledToken != m_previewGeneration || m_loading)
        return;
    std::shared_ptr<const MediaAsset> asset = m_timelineAsset;
    if (!asset && m_player->currentItem())
        asset = m_player->currentItem()->asset;
    if (!asset)
        return;
    m_previewBuildStarted = std::chrono::steady_clock::now();

    const QUuid token = m_previewGeneration;
    MediaAssetReader* reader = m_services.reader;
    auto build = [asset, base = m_baseComposition, style = m_style, options = m_renderOptions,
                  settings = m_exportSettings, motion = renderMotionTrack(), reader,
                  opener = m_services.openBackgroundVideo](TaskCancellation& cancellation) {
        return VideoEditService::prepare(asset, base ? &*base : nullptr, style, options, settings, motion, *reader,
                                         opener, [&cancellation] { return cancellation.isCancelled(); });
    };
    m_previewTask = VideoEditTask::start<RecorderRenderBuild>(
        this, m_services.pool, std::move(build), [this, token](VideoEditTask::Outcome<RecorderRenderBuild> outcome) {
            if (token != m_previewGeneration)
                return;
            m_previewTask.reset();
            if (auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
                // The previous item stays on the player; a cancellation
                // was asked for and says nothing.
                if (!isCancellation(*failure))
                    publish(m_error, errorSentence(*failure));
                return;
            }
            RecorderRenderBuild& result = std::get<RecorderRenderBuild>(outcome);
            m_player->replaceCurrentItem(
                MediaPlayerItem{std::move(result.asset), std::move(result.videoComposition), std::move(result.audioMix)});
            // The new item shows the moment the old one did.
            seek(m_playhead, false);
        },
        m_backendWork);
}

// ---- the camera path -------------------------------------------------------

void VideoEditModel::rebuildMotion()
{
    if (m_loading || !(m_duration > 0))
        return;
    cancelMotionProcessing();
    pause();
    publish(m_exportedURL, std::nullopt);

    const QUuid token = QUuid::createUuid();
    m_motionGeneration = token;
    if (!m_sourceMotionTrack && m_motionFocusEdits.empty() && m_zoomRegions.empty()) {
        publish(m_motionTrack, std::nullopt);
        updatePreviewStyle();
        return;
    }

    publish(m_processingMotion, true);
    auto work = [track = m_sourceMotionTrack, duration = m_duration, settings = m_motionSettings,
                 focuses = m_motionFocusEdits, regions = m_zoomRegions](TaskCancellation& cancellation) {
        return RecorderMotionProcessor::process(track, duration, settings, focuses, regions,
                                                [&cancellation] { return cancellation.isCancelled(); });
    };
    m_motionTask = VideoEditTask::start<std::optional<RecordingMotionTrack>>(
        this, m_services.pool, std::move(work),
        [this, token](VideoEditTask::Outcome<std::optional<RecordingMotionTrack>> outcome) {
            if (token != m_motionGeneration)
                return;
            publish(m_processingMotion, false);
            m_motionTask.reset();
            // The processor fails only when cancelled: the old path stays,
            // and nothing is said.
            if (auto* path = std::get_if<std::optional<RecordingMotionTrack>>(&outcome)) {
                publish(m_motionTrack, std::move(*path));
                updatePreviewStyle();
            }
        },
        m_backendWork);
}

void VideoEditModel::removeMotionFocus(const QUuid& id)
{
    if (isBusy())
        return;
    std::vector<RecorderMotionFocus> kept = m_motionFocusEdits;
    std::erase_if(kept, [&id](const RecorderMotionFocus& focus) { return focus.id == id; });
    publish(m_motionFocusEdits, std::move(kept));
    // Focus points are not part of the project document: no history step.
    rebuildMotion();
}

void VideoEditModel::resetMotionEdits()
{
    if (m_exporting)
        return;
    publish(m_motionFocusEdits, std::vector<RecorderMotionFocus>{});
    if (m_motionSettings == editorMotionSettings())
        rebuildMotion();
    else
        // Its reaction rebuilds the camera path and records the step.
        setMotionSettings(editorMotionSettings());
}

// ---- text moments ----------------------------------------------------------

void VideoEditModel::analyzeTextMoments()
{
    if (!m_source || !(m_duration > 0) || isBusy() || m_analyzingText)
        return;
    cancelTextAnalysis();
    const QUuid token = QUuid::createUuid();
    m_analysisGeneration = token;

    if (!m_services.textAnalysis) {
        publish(m_textMoments, QList<RecorderTextMoment>{});
        publish(m_textAnalysisMessage, textScanUnavailableMessage);
        return;
    }
    publish(m_analyzingText, true);
    publish(m_textAnalysisMessage, std::nullopt);
    publish(m_textMoments, QList<RecorderTextMoment>{});

    if (!m_scanPool) {
        m_scanPool = std::make_unique<QThreadPool>();
        m_scanPool->setMaxThreadCount(1);
        m_scanPool->setThreadPriority(QThread::LowPriority);
    }
    // The scan reads the recording as recorded. After scene edits the
    // timeline's length is no measure of it: a trimmed take shows its end
    // in a short timeline, and the scan must reach that far.
    const double shown = farthestShownTime(*m_source, m_timelineSegments);
    auto work = [analysis = m_services.textAnalysis, url = *m_source,
                 duration = shown > 0 ? shown : m_duration](TaskCancellation& cancellation) {
        return analysis->analyze(url, duration, &cancellation);
    };
    m_analysisTask = VideoEditTask::start<QList<RecorderTextMoment>>(
        this, m_scanPool.get(), std::move(work),
        [this, token](VideoEditTask::Outcome<QList<RecorderTextMoment>> outcome) {
            if (token != m_analysisGeneration)
                return;
            if (auto* moments = std::get_if<QList<RecorderTextMoment>>(&outcome)) {
                const qsizetype count = moments->size();
                publish(m_textMoments, std::move(*moments));
                publish(m_textAnalysisMessage, count == 0 ? noTextFoundMessage : foundTextMessage(count));
            } else if (const auto& failure = std::get<std::exception_ptr>(outcome); !isCancellation(failure)) {
                publish(m_textAnalysisMessage, errorSentence(failure));
            }
            publish(m_analyzingText, false);
            m_analysisTask.reset();
        },
        m_backendWork);
}

std::optional<double> VideoEditModel::textMomentTimelineTime(const RecorderTextMoment& moment) const
{
    if (!m_source)
        return std::nullopt;
    return textMomentTimelineTime(moment, *m_source, m_timelineSegments);
}

std::optional<double> VideoEditModel::textMomentTimelineTime(const RecorderTextMoment& moment, const QUrl& source,
                                                             const std::vector<RecorderTimelineSegment>& segments)
{
    if (!std::isfinite(moment.time))
        return std::nullopt;
    const QUrl shownSource = RecorderProjectPaths::standardized(source);
    for (const RecorderTimelineSegment& segment : segments) {
        if (!playsSource(segment, shownSource))
            continue;
        if (moment.time < segment.sourceStart - sceneEdgeTolerance || moment.time > segment.sourceEnd + sceneEdgeTolerance)
            continue;
        const double into = std::clamp(moment.time, segment.sourceStart, segment.sourceEnd) - segment.sourceStart;
        return std::min(segment.timelineStart + into / segment.speed, segment.timelineEnd());
    }
    return std::nullopt;
}

void VideoEditModel::applyTextMoment(const RecorderTextMoment& moment)
{
    if (isBusy())
        return;
    if (!m_textMoments.contains(moment) || m_motionFocusEdits.size() >= focusPointLimit)
        return;
    const bool applied = std::any_of(m_motionFocusEdits.begin(), m_motionFocusEdits.end(),
                                     [&moment](const RecorderMotionFocus& focus) { return focus.id == moment.id; });
    if (applied)
        return;
    // The camera path runs on the edited timeline, the moment on the
    // recording: a moment the scenes cut out has nowhere to go.
    const std::optional<double> time = textMomentTimelineTime(moment);
    if (!time)
        return;

    std::vector<RecorderMotionFocus> focuses = m_motionFocusEdits;
    focuses.push_back(RecorderMotionFocus{moment.id, *time, moment.normalizedBounds.center()});
    publish(m_motionFocusEdits, std::move(focuses));
    setMotionEnabled(true);
    rebuildMotion();
}

} // namespace pierlane
