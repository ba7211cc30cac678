#include "recorder/editing/VideoEditModel.h"

#include "recorder/editing/VideoEditErrors.h"
#include "recorder/render/RecorderTimeline.h"

#include <algorithm>

// Undo and redo over whole projects: every step is the complete edit as a
// project value, and undoing is restoring one. Restoring is also how an
// opened file, a recovered copy and a scene edit reach the editor.

namespace pierlane {

RecorderProject VideoEditModel::currentProject() const
{
    RecorderProject project;
    project.version = 1;
    project.clips = m_clips;
    project.trimStart = m_trimStart;
    project.trimEnd = m_trimEnd;
    project.style = rawValue(m_style);
    project.motionEnabled = m_motionEnabled;
    project.motionSettings = m_motionSettings;
    project.zoomRegions = m_zoomRegions;
    project.renderOptions = m_renderOptions;
    project.exportSettings = m_exportSettings;
    return project;
}

void VideoEditModel::initializeProjectHistory()
{
    if (m_clips.empty())
        return;
    m_projectHistory.emplace(currentProject(), RecorderProjectHistory::editorCapacity);
    // A drag that began before the history existed still ends as one step.
    for (int depth = 0; depth < m_editGroupDepth; ++depth)
        m_projectHistory->beginCoalescing();
    m_savedProject = currentProject();
    publish(m_canUndo, false);
    publish(m_canRedo, false);
    publish(m_hasUnsavedChanges, false);
}

void VideoEditModel::recordProjectEdit()
{
    if (m_applyingProject || m_loading || m_exporting || m_clips.empty())
        return;
    RecorderProject snapshot = currentProject();
    try {
        snapshot.validate();
    } catch (const std::exception&) {
        // An edit the document cannot hold is not a step; the field keeps it
        // until the next valid edit.
        return;
    }
    if (!m_projectHistory) {
        initializeProjectHistory();
        return;
    }
    m_projectHistory->record(snapshot);
    refreshProjectHistory(snapshot);
    scheduleRecovery(std::move(snapshot));
}

void VideoEditModel::refreshProjectHistory()
{
    refreshProjectHistory(currentProject());
}

void VideoEditModel::refreshProjectHistory(const RecorderProject& snapshot)
{
    publish(m_canUndo, m_projectHistory && m_projectHistory->canUndo());
    publish(m_canRedo, m_projectHistory && m_projectHistory->canRedo());
    publish(m_hasUnsavedChanges, !m_savedProject || !(snapshot == *m_savedProject));
    // The saved line holds only until the edit differs from what was saved.
    if (m_hasUnsavedChanges && m_projectMessage == QStringLiteral("Project saved."))
        publish(m_projectMessage, std::nullopt);
}

void VideoEditModel::undoProjectEdit()
{
    stepThroughHistory(&RecorderProjectHistory::undo);
}

void VideoEditModel::redoProjectEdit()
{
    stepThroughHistory(&RecorderProjectHistory::redo);
}

void VideoEditModel::stepThroughHistory(std::optional<RecorderProject> (RecorderProjectHistory::*step)())
{
    if (isBusy() || !m_projectHistory)
        return;
    closeEditGroups();
    // Put back if the restore fails: the history then still names the edit
    // the editor shows.
    const RecorderProjectHistory before = *m_projectHistory;
    const std::optional<RecorderProject> target = ((*m_projectHistory).*step)();
    if (!target) {
        // Closing an open group may have changed what can be undone.
        refreshProjectHistory();
        return;
    }
    startRestore(*target, false, {before, {}});
}

void VideoEditModel::beginEditGroup()
{
    ++m_editGroupDepth;
    if (m_projectHistory)
        m_projectHistory->beginCoalescing();
}

void VideoEditModel::endEditGroup()
{
    if (m_editGroupDepth == 0)
        return;
    --m_editGroupDepth;
    // A history made inside the group (an undo closed it, a load replaced
    // it) has no group of this one's to close.
    if (m_projectHistory && m_projectHistory->coalescingDepth > 0) {
        m_projectHistory->endCoalescing();
        refreshProjectHistory();
    }
}

void VideoEditModel::closeEditGroups()
{
    m_editGroupDepth = 0;
    if (!m_projectHistory)
        return;
    while (m_projectHistory->coalescingDepth > 0)
        m_projectHistory->endCoalescing();
}

void VideoEditModel::restoreProject(const RecorderProject& project, bool resetHistory)
{
    startRestore(project, resetHistory, {});
}

void VideoEditModel::applyProjectEdit(const RecorderProject& project)
{
    if (m_exporting)
        return;
    closeEditGroups();
    std::optional<RecorderProjectHistory> before;
    if (m_projectHistory) {
        before = *m_projectHistory;
        m_projectHistory->record(project);
    }
    startRestore(project, false, {std::move(before), {}});
}

void VideoEditModel::startRestore(const RecorderProject& project, bool resetHistory, RestoreHooks hooks)
{
    if (m_exporting)
        return;
    cancelTask(m_projectTask);
    cancelMotionProcessing();
    cancelTextAnalysis();
    cancelCaptions();
    pause();
    // A restore replaces every field at once: an inspector's open group
    // would otherwise swallow the next edit into the restored step.
    closeEditGroups();

    const QUuid token = QUuid::createUuid();
    m_projectGeneration = token;
    publish(m_loading, true);
    publish(m_error, std::nullopt);

    MediaAssetReader* reader = m_services.reader;
    auto work = [project, reader](TaskCancellation& cancellation) {
        project.validate();
        return RecorderTimeline::build(project.clips, *reader, [&cancellation] { return cancellation.isCancelled(); });
    };
    auto done = [this, token, project, resetHistory,
                 hooks = std::move(hooks)](VideoEditTask::Outcome<RecorderTimelineBuild> outcome) {
        if (token != m_projectGeneration)
            return;
        m_projectTask.reset();
        if (auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
            m_applyingProject = false;
            publish(m_loading, false);
            if (isCancellation(*failure))
                return;
            // The editor keeps showing its previous edit, so the history
            // goes back to naming it.
            if (hooks.historyOnFailure) {
                m_projectHistory = *hooks.historyOnFailure;
                refreshProjectHistory();
            }
            publish(m_error, errorSentence(*failure));
            return;
        }
        RecorderTimelineBuild build = std::move(std::get<RecorderTimelineBuild>(outcome));

        m_applyingProject = true;
        publish(m_clips, project.clips);
        publishSource(project.clips.empty() ? std::nullopt : std::optional<QUrl>(project.clips.front().sourceURL));
        publish(m_duration, build.duration);
        publish(m_videoSize, QSizeF(build.videoSize));
        publish(m_frameRate, build.frameRate);
        publish(m_hasAudio, build.hasAudio);
        m_timelineAsset = build.asset;
        m_baseComposition = build.composition;
        m_timelineSegments = build.segments;
        m_sourceMotionTrack = build.motionTrack;
        setTrimStart(project.trimStart);
        setTrimEnd(project.trimEnd);
        setStyle(fromRawValue<VideoEditStyle>(project.style).value_or(VideoEditStyle::original));
        setMotionEnabled(project.motionEnabled);
        setMotionSettings(project.motionSettings);
        setZoomRegions(project.zoomRegions);
        setRenderOptions(project.renderOptions);
        setExportSettings(project.exportSettings);
        const bool keepsSelection = m_selectedClipID
            && std::any_of(project.clips.begin(), project.clips.end(),
                           [&](const RecorderClip& clip) { return clip.id == *m_selectedClipID; });
        if (!keepsSelection)
            publish(m_selectedClipID,
                    project.clips.empty() ? std::nullopt : std::optional<QUuid>(project.clips.front().id));
        m_player->replaceCurrentItem(MediaPlayerItem{build.asset, build.composition, {}});
        m_applyingProject = false;
        publish(m_loading, false);

        if (resetHistory)
            initializeProjectHistory();
        else
            refreshProjectHistory();
        if (hooks.applied)
            hooks.applied();
        // A scene edit, an undo or a redo changes the edit as a field edit
        // does (whose recording stayed silent while the fields were set):
        // the recovery copy follows it. An opened project is saved work.
        if (!resetHistory)
            scheduleRecovery();

        rebuildMotion();
        updatePreviewStyle();
        loadThumbnails(build.asset, m_generation);
        seek(std::min(m_playhead, m_duration), false);
    };
    m_projectTask = VideoEditTask::start<RecorderTimelineBuild>(this, m_services.pool, std::move(work), std::move(done),
                                                                m_backendWork);
}

void VideoEditModel::cancelProjectWork()
{
    m_projectGeneration = QUuid::createUuid();
    cancelTask(m_projectTask);
    cancelRecoveryWrite();
    cancelCaptions();
    closeEditGroups();
}

} // namespace pierlane
