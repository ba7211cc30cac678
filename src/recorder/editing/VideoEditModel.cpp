/*
 * Holds the core of the editor's model: its starting values, the setters that react to a write, a
 * few derived values, and the ways work is stopped. A reacting setter keeps the old value,
 * publishes the new one, and then learns whether to rebuild the preview or the camera path and
 * record the edit. Two flags steer this: one marks a refused write being put back, the other a
 * batch of writes that must stay silent. Stopping work generally means renewing its generation as
 * well as cancelling its task, and close() does so for the whole model before it empties the
 * fields.
 */
#include "recorder/editing/VideoEditModel.h"

#include "recorder/capture/VideoEditTrim.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/editing/VideoEditPlaybackObservation.h"

#include <QStandardPaths>

#include <cmath>
#include <variant>

namespace pierlane {

// Static because it also gives m_renderOptions its initial value, while the model is still being
// constructed. Fields not named here keep the defaults of their own types.
RecorderRenderOptions VideoEditModel::editorRenderOptions()
{
    RecorderRenderOptions options;
    options.framing.reset();
    options.annotations.clear();
    options.captions.clear();
    options.webcamSegments.clear();
    options.audioTracks.clear();
    options.webcamURL.reset();
    options.sourceVolume = 1.0;
    options.cursor.enabled = false;
    options.cursor.highlight = true;
    options.cursor.size = 1.0;
    options.cursor.smoothing = 0.5;
    options.cursor.clickEmphasis = true;
    options.cursor.opacity = 0.85;
    options.cursor.drawnCursor = false;
    options.cursor.clickBounce = true;
    options.cursor.sway = false;
    options.cursor.swayStrength = 0.5;
    options.webcamPosition = RecorderWebcamPosition::bottomRight;
    options.webcamSize = 0.22;
    options.webcamMirror = true;
    options.frameStyle.background = RecorderFrameStyle::Background::gradient;
    options.frameStyle.secondColor = RecorderRenderColor{0.14, 0.24, 0.62};
    options.frameStyle.mediaURL.reset();
    options.frameStyle.aspect = RecorderFrameStyle::Aspect::source;
    options.frameStyle.blur = 0;
    options.frameStyle.shadow = 0.35;
    options.frameStyle.cropX = 0;
    options.frameStyle.cropY = 0;
    options.frameStyle.cropWidth = 1;
    options.frameStyle.cropHeight = 1;
    options.webcamStyle.enabled = true;
    options.webcamStyle.roundness = 0.5;
    options.webcamStyle.shadow = 0.35;
    options.webcamStyle.margin = 0.04;
    options.webcamStyle.zoomReactive = true;
    options.webcamStyle.customPosition = false;
    options.webcamStyle.x = 0.85;
    options.webcamStyle.y = 0.15;
    return options;
}

RecorderExportSettings VideoEditModel::editorExportSettings()
{
    RecorderExportSettings settings;
    settings.format = RecorderExportSettings::Format::mp4;
    settings.resolution = RecorderExportSettings::Resolution::source;
    settings.frameRate = RecorderExportSettings::FrameRate::source;
    settings.quality = RecorderExportSettings::Quality::best;
    settings.gifLoops = true;
    // The GIF values are filled in although the format starts as mp4, so a write that changes only
    // the format finds them in place.
    settings.gifFPS = 15;
    settings.gifLongEdge = 960;
    return settings;
}

RecorderMotionSettings VideoEditModel::editorMotionSettings()
{
    RecorderMotionSettings settings;
    settings.preset = RecorderMotionPreset::balanced;
    settings.zoomStrength = 1.65;
    settings.easing = RecorderZoomEasing::smooth;
    return settings;
}

// The constructor passes m_services, not its parameter, which has been moved from by then. This
// relies on m_services being declared before m_projectStore in the class.
RecorderProjectStore VideoEditModel::makeProjectStore(const Services& services)
{
    // Without a configured place the copy goes to the data folder.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return RecorderProjectStore(services.recoveryURL,
                                dataFolder.isEmpty() ? std::nullopt : std::optional<QString>(dataFolder));
}

VideoEditModel::VideoEditModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_projectStore(makeProjectStore(m_services))
{
    // Both are preconditions: the player is made over references to them, so neither may be null.
    Q_ASSERT(m_services.reader && m_services.timeStretch);
    m_player = std::make_unique<MediaPlayer>(*m_services.reader, *m_services.timeStretch, m_services.audioOutput,
                                             m_services.playerClock);
    installPlaybackObservation();
}

VideoEditModel::~VideoEditModel()
{
    cancelTask(m_task);
    cancelTask(m_thumbnailTask);
    cancelTask(m_motionTask);
    cancelTask(m_analysisTask);
    cancelTask(m_projectTask);
    cancelTask(m_captionTask);
    cancelTask(m_recoveryTask);
    cancelTask(m_previewTask);
    // The pool may be shared and run the work long after this model is gone,
    // when the backends the work reads through may be gone too.
    m_backendWork->close();
    // The observers go before the player they watch.
    m_observation.reset();
}

void VideoEditModel::publishSource(std::optional<QUrl> source)
{
    // Compared before the write, since afterwards the field always equals the new source.
    // Publishing the same URL again emits changed() but not sourceChanged().
    const bool differs = source != m_source;
    publish(m_source, std::move(source));
    if (differs)
        emit sourceChanged();
}

// ---- the eight reacting fields ------------------------------------------

template <class T>
bool VideoEditModel::reactionAllowed(T& field, const T& previous, bool compared)
{
    // A handler of changed() may call a setter while an old value is being put back. That nested
    // call stops here, so it neither starts another restore nor records an edit.
    if (m_restoringExportSetting)
        return false;
    // Tested before the applying flag, so an export refuses writes even in the middle of a batch.
    if (m_exporting) {
        // Refused during an export: observers see the new value, then the old.
        m_restoringExportSetting = true;
        publish(field, previous);
        m_restoringExportSetting = false;
        return false;
    }
    if (m_applyingProject)
        return false;
    // The caller has already published, so an equal write still emitted changed(); with `compared`
    // it only skips the rebuild and the history step.
    if (compared && field == previous)
        return false;
    return true;
}

void VideoEditModel::setRenderOptions(RecorderRenderOptions options)
{
    // Copied before publish() overwrites the field, because the copy serves both the comparison
    // and the restore during an export.
    const RecorderRenderOptions previous = m_renderOptions;
    publish(m_renderOptions, std::move(options));
    if (!reactionAllowed(m_renderOptions, previous, true))
        return;
    updatePreviewStyle();
    recordProjectEdit();
}

void VideoEditModel::setExportSettings(RecorderExportSettings settings)
{
    const RecorderExportSettings previous = m_exportSettings;
    publish(m_exportSettings, settings);
    if (!reactionAllowed(m_exportSettings, previous, true))
        return;
    updatePreviewStyle();
    recordProjectEdit();
}

void VideoEditModel::setZoomRegions(std::vector<RecorderZoomRegion> regions)
{
    const std::vector<RecorderZoomRegion> previous = m_zoomRegions;
    publish(m_zoomRegions, std::move(regions));
    if (!reactionAllowed(m_zoomRegions, previous, true))
        return;
    // Zoom regions and motion settings go through rebuildMotion(), where the other reacting
    // setters only refresh the preview style.
    rebuildMotion();
    recordProjectEdit();
}

void VideoEditModel::setMotionSettings(RecorderMotionSettings settings)
{
    const RecorderMotionSettings previous = m_motionSettings;
    publish(m_motionSettings, settings);
    if (!reactionAllowed(m_motionSettings, previous, true))
        return;
    rebuildMotion();
    recordProjectEdit();
}

void VideoEditModel::setMotionEnabled(bool enabled)
{
    const bool previous = m_motionEnabled;
    publish(m_motionEnabled, enabled);
    // Passing false makes a write of the same value react too; the style setter does the same.
    if (!reactionAllowed(m_motionEnabled, previous, false))
        return;
    updatePreviewStyle();
    recordProjectEdit();
}

void VideoEditModel::setStyle(VideoEditStyle style)
{
    const VideoEditStyle previous = m_style;
    publish(m_style, style);
    if (!reactionAllowed(m_style, previous, false))
        return;
    updatePreviewStyle();
    recordProjectEdit();
}

void VideoEditModel::setTrimStart(double time)
{
    const double previous = m_trimStart;
    publish(m_trimStart, time);
    // The trim setters carry their own export refusal instead of using reactionAllowed(). The
    // check for a batch of writes is left to trimChanged(), and equal values are not filtered out.
    if (m_restoringExportSetting)
        return;
    if (m_exporting) {
        m_restoringExportSetting = true;
        publish(m_trimStart, previous);
        m_restoringExportSetting = false;
        return;
    }
    trimChanged();
}

void VideoEditModel::setTrimEnd(double time)
{
    const double previous = m_trimEnd;
    publish(m_trimEnd, time);
    if (m_restoringExportSetting)
        return;
    // With an end of 10, writing 8 during an export emits changed() twice, first with 8 and then
    // with 10, and trimChanged() never runs.
    if (m_exporting) {
        m_restoringExportSetting = true;
        publish(m_trimEnd, previous);
        m_restoringExportSetting = false;
        return;
    }
    trimChanged();
}

void VideoEditModel::trimChanged()
{
    // A load or an applied project sets the trim as part of its own work, so that must not pause
    // playback or count as an edit.
    if (m_loading || m_applyingProject)
        return;
    pause();
    // The last exported file was made with the earlier trim, so it is no longer offered as the
    // result.
    publish(m_exportedURL, std::nullopt);
    // Playback no longer stops at an old trim end.
    m_player->setForwardPlaybackEndTime(MediaTime::invalid());
    recordProjectEdit();
}

// ---- plain stores ------------------------------------------------------------

void VideoEditModel::setSelectedClipID(std::optional<QUuid> id) { publish(m_selectedClipID, id); }
// The selections and the caption locale skip reactionAllowed(): they can change during an export
// and add no history step.
void VideoEditModel::setSelectedZoomID(std::optional<QUuid> id) { publish(m_selectedZoomID, id); }
void VideoEditModel::setSelectedAnnotationID(std::optional<QUuid> id) { publish(m_selectedAnnotationID, id); }
void VideoEditModel::setSelectedCaptionID(std::optional<QUuid> id) { publish(m_selectedCaptionID, id); }
void VideoEditModel::setSelectedAudioID(std::optional<QUuid> id) { publish(m_selectedAudioID, id); }
void VideoEditModel::setCaptionLocale(const QString& locale) { publish(m_captionLocale, locale); }

// ---- derived values ---------------------------------------------------------

double VideoEditModel::aspectRatio() const
{
    // Testing the height avoids a division by zero; 1920 by 1080 gives about 1.78.
    if (m_videoSize.height() > 0)
        return m_videoSize.width() / m_videoSize.height();
    return 1.6;
}

bool VideoEditModel::isBusy() const
{
    // Text scans, caption generation and preview builds do not count as busy.
    return m_loading || m_exporting || m_choosingDestination || m_processingMotion;
}

bool VideoEditModel::validTrim() const
{
    // m_duration is a double, so this takes the overload that compares plain seconds. After
    // close() the duration is 0 and no trim can pass.
    const VideoEditTrim trim{m_trimStart, m_trimEnd};
    return std::holds_alternative<MediaTimeRange>(trim.validated(m_duration));
}

std::optional<RecordingMotionTrack> VideoEditModel::renderMotionTrack() const
{
    // The computed camera path wins; until there is one, the track read with the recording stands
    // in, and the result is empty when both are missing.
    if (m_motionEnabled)
        return m_motionTrack ? m_motionTrack : m_sourceMotionTrack;
    if (!m_sourceMotionTrack)
        return std::nullopt;
    // Without camera motion the pointer is still drawn from the sidecar.
    RecordingMotionTrack track;
    // Only the pointer data is copied, so everything else in the track keeps its default value.
    track.pointerSamples = m_sourceMotionTrack->pointerSamples;
    track.sourceCursorHidden = m_sourceMotionTrack->sourceCursorHidden;
    return track;
}

void VideoEditModel::clearLayerSelection()
{
    // The selected scene is left alone; close() clears it separately. Each line emits its own
    // changed(), so observers may see some selections cleared and others not yet.
    publish(m_selectedAnnotationID, std::nullopt);
    publish(m_selectedCaptionID, std::nullopt);
    publish(m_selectedAudioID, std::nullopt);
    publish(m_selectedZoomID, std::nullopt);
}

void VideoEditModel::pause()
{
    // Renewed before the pending seeks are cancelled, so an answer to an earlier seek no longer
    // matches.
    m_seekGeneration = QUuid::createUuid();
    // refreshPlayhead() holds back while a seek is under way, so the flag has to fall with the
    // seek or the playhead would stop following the player.
    m_isSeeking = false;
    m_player->cancelPendingSeeks();
    m_player->pause();
    publish(m_isPlaying, false);
}

void VideoEditModel::cancelMotionProcessing()
{
    // Cancelling may come too late for work that has already finished, and the new generation
    // makes its result stale.
    m_motionGeneration = QUuid::createUuid();
    cancelTask(m_motionTask);
    publish(m_processingMotion, false);
}

void VideoEditModel::cancelTextAnalysis()
{
    // Moments already found and their message stay; close() clears those itself.
    m_analysisGeneration = QUuid::createUuid();
    cancelTask(m_analysisTask);
    publish(m_analyzingText, false);
}

void VideoEditModel::cancelCurrentWork()
{
    // The task stays in its field: the cancelled work's own handling ends it.
    if (m_task)
        m_task->cancel();
    // m_savePanelOpen is not cleared by this method, whereas close() resets it directly.
    if (m_savePanelOpen && m_services.panels)
        m_services.panels->cancel();
}

// ---- close ----------------------------------------------------------------------

void VideoEditModel::close()
{
    // The new generation comes first, so that any load or export step still to arrive finds its
    // token stale.
    m_generation = QUuid::createUuid();
    cancelTask(m_task);
    cancelProjectWork();

    // A preview build can be scheduled before it has a task to cancel; only the renewed generation
    // drops such a build.
    m_previewGeneration = QUuid::createUuid();
    cancelTask(m_previewTask);

    cancelTextAnalysis();
    cancelMotionProcessing();
    cancelTask(m_thumbnailTask);

    if (m_savePanelOpen && m_services.panels)
        m_services.panels->cancel();
    m_savePanelOpen = false;

    pause();
    // The player itself stays, since player() hands out references to it; it only loses its item.
    m_player->replaceCurrentItem(std::nullopt);

    publishSource(std::nullopt);
    publish(m_duration, 0.0);
    publish(m_loading, false);
    // Must be false before the setters below run, or they would take their writes for edits during
    // an export and put the old values back.
    publish(m_exporting, false);
    publish(m_choosingDestination, false);

    m_sourceMotionTrack.reset();
    publish(m_motionTrack, std::nullopt);
    publish(m_motionFocusEdits, std::vector<RecorderMotionFocus>{});
    publish(m_textMoments, QList<RecorderTextMoment>{});
    publish(m_textAnalysisMessage, std::nullopt);
    publish(m_thumbnails, std::vector<VideoEditThumbnail>{});
    publish(m_hasAudio, false);

    // From here to the end the setters store and publish without reacting, so emptying the editor
    // starts no preview build or camera path and records no history step.
    m_applyingProject = true;
    publish(m_clips, std::vector<RecorderClip>{});
    m_timelineAsset.reset();
    m_baseComposition.reset();
    m_timelineSegments.clear();
    m_projectHistory.reset();
    publish(m_projectURL, std::nullopt);
    m_savedProject.reset();
    publish(m_hasUnsavedChanges, false);
    publish(m_canUndo, false);
    publish(m_canRedo, false);

    setZoomRegions({});
    setRenderOptions(editorRenderOptions());

    publish(m_selectedClipID, std::nullopt);
    clearLayerSelection();

    m_authorizedMediaURLs.clear();
    // Has to be reached on every path: while the flag stays set, later edits cause no rebuild and
    // are not recorded.
    m_applyingProject = false;
}

} // namespace pierlane
