#pragma once

// The editor's model over one recording, one per recorder window: the take
// or project open in the editor, its playback, the edit (scenes, trim, look,
// camera motion, layers, captions, text moments), its history, project files
// and export. Every member runs on the main thread; views read the
// published values through the getters, redraw on changed(), and write
// through the setters and operations.
//
// Eight fields react to a write (renderOptions, exportSettings, zoomRegions,
// motionSettings, motionEnabled, style, trimStart, trimEnd): a preview or
// camera-path rebuild, then one history step. During an export the write
// is put back at once, and while many fields are written together
// (applyingProject) the reactions stay silent.
//
// Background work (loading, preview builds, camera paths, text scans,
// captions, project work, export) runs as VideoEditTask on a pool thread;
// each kind has a generation that its outcome must still match when it
// comes back, so late results of superseded work change nothing.
//
// The operations are written in several source files, one per concern
// (VideoEditModel<Concern>.cpp); the sections below follow them.

#include "platform/MediaAsset.h"
#include "platform/MediaPlayer.h"
#include "platform/MediaVideoComposition.h"
#include "recorder/capture/RecorderMotionSettings.h"
#include "recorder/capture/RecorderZoomRegion.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/editing/VideoEditStyle.h"
#include "recorder/editing/VideoEditTask.h"
#include "recorder/editing/VideoEditThumbnail.h"
#include "recorder/project/RecorderAnnotation.h"
#include "recorder/project/RecorderClip.h"
#include "recorder/project/RecorderExportSettings.h"
#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectHistory.h"
#include "recorder/project/RecorderProjectStore.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/render/RecorderBackgroundSource.h"
#include "recorder/render/RecorderCaptionService.h"
#include "recorder/render/RecorderTextMoment.h"
#include "recorder/render/RecorderTimelineSegment.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QThreadPool;
class QTimer;

namespace pierlane {

class AudioOutput;
class FileReveal;
class MediaAssetReader;
class MediaAudioTimeStretch;
class MediaFileEncoder;
class RecorderCaptionService;
class RecorderTextAnalysis;
class VideoEditPanels;
class VideoEditPlaybackObservation;

class VideoEditModel : public QObject {
    Q_OBJECT

public:
    // What the model works with. The reader and the time stretch are
    // required (the preview player is made over them); every other member
    // may be left empty, which makes its feature say it is unavailable.
    struct Services {
        MediaAssetReader* reader = nullptr;
        MediaAudioTimeStretch* timeStretch = nullptr;
        // The preview's sound; none: a silent preview.
        AudioOutput* audioOutput = nullptr;
        // The export's encoder.
        MediaFileEncoder* encoder = nullptr;
        RecorderBackgroundSource::VideoOpener openBackgroundVideo;
        RecorderCaptionService* captions = nullptr;
        const RecorderTextAnalysis* textAnalysis = nullptr;
        VideoEditPanels* panels = nullptr;
        FileReveal* reveal = nullptr;
        // Where the recovery copy lives; none: the store's default place.
        std::optional<QUrl> recoveryURL;
        // Where background work runs; none: the global pool.
        QThreadPool* pool = nullptr;
        // The player's clock; empty: the steady clock.
        MediaPlayer::Clock playerClock;
        // How long after the last edit the recovery copy is written.
        std::chrono::milliseconds recoveryDelay{1000};
    };

    enum class MediaPurpose { scene, annotation, audio, webcam, background };

    explicit VideoEditModel(Services services, QObject* parent = nullptr);
    ~VideoEditModel() override;

    // ---- core: fields, reactions, close -------------------------------

    // The render options the editor starts from (installed by the
    // constructor, close() and every load).
    static RecorderRenderOptions editorRenderOptions();
    static RecorderExportSettings editorExportSettings();
    static RecorderMotionSettings editorMotionSettings();

    const std::optional<QUrl>& source() const { return m_source; }
    double duration() const { return m_duration; }
    bool loading() const { return m_loading; }
    bool exporting() const { return m_exporting; }
    bool choosingDestination() const { return m_choosingDestination; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QUrl>& exportedURL() const { return m_exportedURL; }
    double playhead() const { return m_playhead; }
    bool isPlaying() const { return m_isPlaying; }
    QSizeF videoSize() const { return m_videoSize; }
    float frameRate() const { return m_frameRate; }
    bool hasAudio() const { return m_hasAudio; }
    const std::vector<VideoEditThumbnail>& thumbnails() const { return m_thumbnails; }
    const std::optional<RecordingMotionTrack>& motionTrack() const { return m_motionTrack; }
    const std::vector<RecorderClip>& clips() const { return m_clips; }
    const std::optional<QUuid>& selectedClipID() const { return m_selectedClipID; }
    void setSelectedClipID(std::optional<QUuid> id);
    const std::optional<QUuid>& selectedZoomID() const { return m_selectedZoomID; }
    void setSelectedZoomID(std::optional<QUuid> id);
    const std::optional<QUrl>& projectURL() const { return m_projectURL; }
    const std::optional<QString>& projectMessage() const { return m_projectMessage; }
    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    bool generatingCaptions() const { return m_generatingCaptions; }
    const QString& captionLocale() const { return m_captionLocale; }
    void setCaptionLocale(const QString& locale);
    const RecorderRenderOptions& renderOptions() const { return m_renderOptions; }
    void setRenderOptions(RecorderRenderOptions options);
    const RecorderExportSettings& exportSettings() const { return m_exportSettings; }
    void setExportSettings(RecorderExportSettings settings);
    const std::vector<RecorderZoomRegion>& zoomRegions() const { return m_zoomRegions; }
    void setZoomRegions(std::vector<RecorderZoomRegion> regions);
    bool processingMotion() const { return m_processingMotion; }
    const RecorderMotionSettings& motionSettings() const { return m_motionSettings; }
    void setMotionSettings(RecorderMotionSettings settings);
    const QList<RecorderTextMoment>& textMoments() const { return m_textMoments; }
    bool analyzingText() const { return m_analyzingText; }
    const std::optional<QString>& textAnalysisMessage() const { return m_textAnalysisMessage; }
    const std::vector<RecorderMotionFocus>& motionFocusEdits() const { return m_motionFocusEdits; }
    bool motionEnabled() const { return m_motionEnabled; }
    void setMotionEnabled(bool enabled);
    double trimStart() const { return m_trimStart; }
    void setTrimStart(double time);
    double trimEnd() const { return m_trimEnd; }
    void setTrimEnd(double time);
    VideoEditStyle style() const { return m_style; }
    void setStyle(VideoEditStyle style);
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    const std::optional<QUuid>& selectedAnnotationID() const { return m_selectedAnnotationID; }
    void setSelectedAnnotationID(std::optional<QUuid> id);
    const std::optional<QUuid>& selectedCaptionID() const { return m_selectedCaptionID; }
    void setSelectedCaptionID(std::optional<QUuid> id);
    const std::optional<QUuid>& selectedAudioID() const { return m_selectedAudioID; }
    void setSelectedAudioID(std::optional<QUuid> id);

    // The preview player; made once, never replaced.
    MediaPlayer& player() { return *m_player; }
    const MediaPlayer& player() const { return *m_player; }
    // The scenes laid end to end on the edited timeline (unpublished: it
    // changes with clips).
    const std::vector<RecorderTimelineSegment>& timelineSegments() const { return m_timelineSegments; }

    // The source's width over its height; 1.6 without a picture.
    double aspectRatio() const;
    // Loading, exporting, choosing a destination or computing motion.
    bool isBusy() const;
    // The trim is a finite range of at least 0.1 s within the timeline.
    bool validTrim() const;
    // The motion track preview and export draw with.
    std::optional<RecordingMotionTrack> renderMotionTrack() const;
    void clearLayerSelection();
    // Stops playback and abandons pending seeks.
    void pause();
    // Ends editing: all work stopped, the editor empty again.
    void close();
    // The editor view's Cancel: the running load or export, and an open
    // panel.
    void cancelCurrentWork();

    // ---- loading (take, sidecar, webcam) ---------------------------------

    void load(const QUrl& url);

    // ---- playback, seeking, trim, thumbnails -----------------------------

    void seek(double time, bool playAfterSeek);
    void togglePlayback();
    void stepFrame(int count);
    void setTrim(double time, bool isStart, bool preview);
    bool hasTrim() const;
    void resetTrim();
    double playerVolume() const;
    void setPlayerVolume(double volume);
    void loadThumbnails(std::shared_ptr<const MediaAsset> asset, const QUuid& token);

    // ---- camera motion, preview style, text moments ----------------------

    void updatePreviewStyle();
    void rebuildMotion();
    void cancelMotionProcessing();
    void removeMotionFocus(const QUuid& id);
    void resetMotionEdits();
    void analyzeTextMoments();
    void cancelTextAnalysis();
    void applyTextMoment(const RecorderTextMoment& moment);
    // Where the edited timeline shows the source frame a text moment was
    // found in (the scan reads the recording as recorded): the first scene
    // that shows it; none when the scenes leave that moment out.
    std::optional<double> textMomentTimelineTime(const RecorderTextMoment& moment) const;
    // The same over `segments`, for a moment found in `source`.
    static std::optional<double> textMomentTimelineTime(const RecorderTextMoment& moment, const QUrl& source,
                                                        const std::vector<RecorderTimelineSegment>& segments);

    // ---- project history --------------------------------------------------

    void initializeProjectHistory();
    void recordProjectEdit();
    void refreshProjectHistory();
    void undoProjectEdit();
    void redoProjectEdit();
    // Applies `project` (timeline rebuilt off the main thread, fields, camera
    // path, preview, thumbnails, playhead); with `resetHistory` the history
    // starts over at it. A restore that fails leaves the edit as it was.
    void restoreProject(const RecorderProject& project, bool resetHistory);
    // One edit of the whole project (a scene edit): recorded as one undo
    // step when there is a history, then restored. When the restore fails
    // (a scene whose media cannot be built) the step is taken back, so the
    // history keeps naming the edit the editor still shows.
    void applyProjectEdit(const RecorderProject& project);
    void cancelProjectWork();
    // The edit as it stands, as a project value.
    RecorderProject currentProject() const;
    // Everything recorded between these two calls becomes one undo step: a
    // slider's drag, a field's typing. Groups nest; an undo, a redo, a
    // restore or new project work closes them.
    void beginEditGroup();
    void endEditGroup();

    // ---- project files: save, open, relink, recovery ---------------------

    // Runs `action` at once when nothing unsaved would be lost, else once
    // the user chose to save (and the save succeeded) or to discard.
    // `declined`, when given, runs whenever `action` will not: the editor is
    // busy, the user kept the edits, or the save was cancelled or failed.
    void confirmReplacingProject(std::function<void()> action, std::function<void()> declined = {});
    void saveProject(bool asCopy, std::function<void(bool saved)> completion = {});
    // Writes the project file; true on success.
    bool saveProject(const QUrl& url);
    void chooseOpenProject();
    void openProject(const RecorderProject& project, const std::optional<QUrl>& at);
    void relinkNextMedia();
    void scheduleRecovery();
    void recoverProject();
    // Writes the recovery copy of unsaved edits at once, after any write
    // already under way, instead of a second after the last change: for a
    // window that closes now. True when the copy is written or nothing was
    // unsaved.
    bool writeRecoveryNow();
    // Clears the recovery copy's folder of what recovery writes killed
    // midway left there, behind any write under way: once a launch.
    void sweepRecoveryFolder();
    // The same sweep for the editors made over `services`, before any is
    // made (so no write of theirs can be under way), on a thread of Qt's
    // pool.
    static void sweepRecoveryFolder(const Services& services);
    // The file suffix of project documents ("pierlaneproject").
    static QString projectFileSuffix();

    // ---- scenes -----------------------------------------------------------

    void editScenes(const std::function<std::vector<RecorderClip>()>& transform);
    void splitScene();
    void removeScene(const QUuid& id);
    void moveScene(const QUuid& id, qsizetype to);
    void setSceneSpeed(const QUuid& id, double speed);
    void trimScene(const QUuid& id, double start, double end);
    void appendScene(const QUrl& from);
    bool canSplitSelectedScene() const;
    bool canMoveSelectedScene(int by) const;
    void moveSelectedScene(int by);

    // The edit `project` (on the timeline of its own clips) carried over to
    // the scene list `to`: every zoom region, caption, annotation and
    // extra-sound region cut into the pieces of the new timeline that still
    // show its moments (the first piece keeps its identifier), the trim set
    // to the whole new timeline and the webcam laid out in segments.
    // `duration` is the length of the old timeline, which a webcam file
    // without segments covers.
    static RecorderProject carriedOverProject(RecorderProject project, const std::vector<RecorderClip>& to,
                                              double duration);
    // The webcam of `options` on the timeline of `to`, following the scenes
    // of `from`: one segment per webcam piece, old scene and new scene that
    // still show the same source moments, in that order.
    static std::vector<RecorderWebcamSegment> remapWebcam(const RecorderRenderOptions& options,
                                                          const std::vector<RecorderClip>& from,
                                                          const std::vector<RecorderClip>& to, double duration);

    // ---- layers and media -------------------------------------------------

    // Where a new layer goes, (start, end) in seconds.
    std::pair<double, double> insertionRange() const;
    void addZoomRegion();
    void addAnnotation(RecorderAnnotation::Kind kind, const std::optional<QUrl>& imageURL = std::nullopt);
    void chooseMedia(MediaPurpose purpose);
    void setBackgroundMedia(const QUrl& url);
    void importCompanion(const QUrl& url, MediaPurpose purpose);

    // Annotation and caption texts typed in the inspectors hold at most
    // this many bytes of UTF-8; a longer edit is dropped.
    static constexpr qsizetype maximumLayerTextBytes = 2048;
    static bool layerTextFits(const QString& text);

    // ---- captions ---------------------------------------------------------

    void generateCaptions();
    void cancelCaptions();
    void importCaptions();
    void exportCaptions();
    void addCaption();

    // ---- export -----------------------------------------------------------

    void chooseExportDestination();
    void exportTo(const QUrl& destination);
    void revealExport();

signals:
    // Any published value changed (written, even to an equal value).
    void changed();
    // The open recording changed: a load, a close.
    void sourceChanged();

private:
    // ---- core (private) ---------------------------------------------------

    // Writes a published field and says so.
    template <class T, class U>
    void publish(T& field, U&& value)
    {
        field = std::forward<U>(value);
        emit changed();
    }
    void publishSource(std::optional<QUrl> source);
    // The reaction of one of the eight reacting fields after its write;
    // false when the write was refused (and put back) or stays silent.
    template <class T>
    bool reactionAllowed(T& field, const T& previous, bool compared);
    void trimChanged();
    static RecorderProjectStore makeProjectStore(const Services& services);

    Services m_services;
    std::unique_ptr<MediaPlayer> m_player;

    // Published fields, in declaration order.
    std::optional<QUrl> m_source;
    double m_duration = 0;
    bool m_loading = false;
    bool m_exporting = false;
    bool m_choosingDestination = false;
    std::optional<QString> m_error;
    std::optional<QUrl> m_exportedURL;
    double m_playhead = 0;
    bool m_isPlaying = false;
    QSizeF m_videoSize{0, 0};
    float m_frameRate = 0;
    bool m_hasAudio = false;
    std::vector<VideoEditThumbnail> m_thumbnails;
    std::optional<RecordingMotionTrack> m_motionTrack;
    std::vector<RecorderClip> m_clips;
    std::optional<QUuid> m_selectedClipID;
    std::optional<QUuid> m_selectedZoomID;
    std::optional<QUrl> m_projectURL;
    std::optional<QString> m_projectMessage;
    bool m_canUndo = false;
    bool m_canRedo = false;
    bool m_generatingCaptions = false;
    QString m_captionLocale = QStringLiteral("en-US");
    RecorderRenderOptions m_renderOptions = editorRenderOptions();
    RecorderExportSettings m_exportSettings = editorExportSettings();
    std::vector<RecorderZoomRegion> m_zoomRegions;
    bool m_processingMotion = false;
    RecorderMotionSettings m_motionSettings = editorMotionSettings();
    QList<RecorderTextMoment> m_textMoments;
    bool m_analyzingText = false;
    std::optional<QString> m_textAnalysisMessage;
    std::vector<RecorderMotionFocus> m_motionFocusEdits;
    bool m_motionEnabled = true;
    double m_trimStart = 0;
    double m_trimEnd = 0;
    VideoEditStyle m_style = VideoEditStyle::original;
    bool m_hasUnsavedChanges = false;
    std::optional<QUuid> m_selectedAnnotationID;
    std::optional<QUuid> m_selectedCaptionID;
    std::optional<QUuid> m_selectedAudioID;

    // Unpublished state shared by the source files.
    QUuid m_generation = QUuid::createUuid();
    std::shared_ptr<VideoEditTask> m_task;
    // An export panel of this model is open.
    bool m_savePanelOpen = false;
    std::unique_ptr<VideoEditPlaybackObservation> m_observation;
    std::shared_ptr<VideoEditTask> m_thumbnailTask;
    QUuid m_seekGeneration = QUuid::createUuid();
    bool m_isSeeking = false;
    std::optional<RecordingMotionTrack> m_sourceMotionTrack;
    std::shared_ptr<VideoEditTask> m_motionTask;
    QUuid m_motionGeneration = QUuid::createUuid();
    std::shared_ptr<VideoEditTask> m_analysisTask;
    QUuid m_analysisGeneration = QUuid::createUuid();
    bool m_restoringExportSetting = false;
    bool m_applyingProject = false;
    std::shared_ptr<const MediaAsset> m_timelineAsset;
    std::optional<MediaVideoComposition> m_baseComposition;
    std::vector<RecorderTimelineSegment> m_timelineSegments;
    std::optional<RecorderProjectHistory> m_projectHistory;
    RecorderProjectStore m_projectStore;
    std::set<QUrl> m_authorizedMediaURLs;
    std::shared_ptr<VideoEditTask> m_recoveryTask;
    std::shared_ptr<VideoEditTask> m_captionTask;
    QUuid m_captionGeneration = QUuid::createUuid();
    std::shared_ptr<VideoEditTask> m_projectTask;
    std::optional<RecorderProject> m_pendingProject;
    std::optional<QUrl> m_pendingProjectURL;
    std::optional<RecorderProject> m_savedProject;
    QUuid m_projectGeneration = QUuid::createUuid();
    QUuid m_previewGeneration = QUuid::createUuid();
    std::shared_ptr<VideoEditTask> m_previewTask;
    // The tasks whose work reads through the services' backends, which
    // their owner may destroy right after this model: closed before the
    // model goes, so that work not yet started then never starts.
    std::shared_ptr<VideoEditTaskGroup> m_backendWork = std::make_shared<VideoEditTaskGroup>();

    // ---- loading (private) ------------------------------------------------

    // The load's steps after each of its waits, on the main thread. Each
    // first asks loadStopped(): a newer load or close() (a stale token) stops
    // it silently; a cancelled load (`body`, the task in m_task) ends there.
    bool loadStopped(const QUuid& token, const std::shared_ptr<VideoEditTask>& body);
    void takeProbed(const QUuid& token, const std::shared_ptr<VideoEditTask>& body, const QUrl& url,
                    const std::shared_ptr<const MediaFileAsset>& asset);
    void takeCompanionsRead(const QUuid& token, const QUrl& url, const std::shared_ptr<const MediaFileAsset>& asset,
                            std::optional<RecordingMotionTrack> sidecar, const std::optional<QUrl>& webcam);
    // A failure of the current load: its sentence, and the duration back at
    // 0 so that the same file may be loaded again.
    void loadFailed(const QUuid& token, const QString& sentence);
    // Every way out of a load.
    void loadEnded(const QUuid& token);

    // ---- playback (private) -----------------------------------------------

    // Installs the player's observers, which keep playhead and isPlaying.
    void installPlaybackObservation();
    // The observers' update: the player's time and state, unless a seek is
    // on its way.
    void refreshPlayhead();

    // ---- motion, preview, text moments (private) --------------------------

    // Starts the preview build a burst of updatePreviewStyle() calls asked
    // for, with the edit as it is now.
    void startPreviewBuild();
    // A build is scheduled; m_previewScheduledToken is the generation it was
    // scheduled under (close() renewing the generation drops it).
    bool m_previewBuildPending = false;
    QUuid m_previewScheduledToken;
    std::chrono::steady_clock::time_point m_previewBuildStarted{};
    // The text scan's own thread, of low priority: a scan never takes a
    // thread the preview and the camera path need.
    std::unique_ptr<QThreadPool> m_scanPool;

    // ---- project history (private) ----------------------------------------

    // What a restore does besides applying: the history to put back when it
    // fails, and what to do once the project is applied.
    struct RestoreHooks {
        std::optional<RecorderProjectHistory> historyOnFailure;
        std::function<void()> applied;
    };
    void startRestore(const RecorderProject& project, bool resetHistory, RestoreHooks hooks);
    // Ends every open edit group (the history's too).
    void closeEditGroups();
    // An undo or a redo: the history's step, then the restore of its project.
    void stepThroughHistory(std::optional<RecorderProject> (RecorderProjectHistory::*step)());
    // refreshProjectHistory() against a snapshot already taken: one copy
    // of the edit per recorded change.
    void refreshProjectHistory(const RecorderProject& snapshot);
    // Edit groups the inspectors have open.
    int m_editGroupDepth = 0;

    // ---- project files (private) ------------------------------------------

    // openProject(), for a document that becomes the edit's file
    // (`bindsDocument`) or one that opens untitled (the recovery copy).
    void openProjectDocument(const RecorderProject& project, const std::optional<QUrl>& at, bool bindsDocument);
    // The pending recovery write: the wait and the write under way.
    void cancelRecoveryWrite();
    void startRecoveryWrite();
    // scheduleRecovery() of a snapshot already taken.
    void scheduleRecovery(RecorderProject snapshot);
    // Removes the recovery copy after a save, behind any write under way;
    // never the file `keep` names.
    void clearRecoveryCopy(const QUrl& keep);
    // m_recoveryWriter, made on first use.
    QThreadPool* recoveryWriter();
    QList<QUrl> authorizedMediaList() const;
    void finishChoosing();

    bool m_pendingProjectBindsDocument = true;
    // The one-second wait after the last change, and the edit it writes.
    QTimer* m_recoveryTimer = nullptr;
    std::optional<RecorderProject> m_recoverySnapshot;
    // Recovery writes and removals, one at a time in order.
    QThreadPool* m_recoveryWriter = nullptr;

    // ---- scenes (private) -------------------------------------------------

    // Where the selected scene is in clips.
    std::optional<qsizetype> selectedSceneIndex() const;
    // The end of a media file's probe for an append or an import (`failure`
    // set when it failed): false, touching nothing, when project work made
    // `token` stale; otherwise the busy state ends, a failure shows its
    // sentence (a cancellation nothing), and true says the result is to be
    // used.
    bool finishMediaTask(const QUuid& token, const std::exception_ptr* failure);

    // ---- layers, media, captions (private) --------------------------------

    // The running caption generation (captionTask marks it for the
    // cancellations); ended runs are released outside their own completion.
    std::shared_ptr<RecorderCaptionService::Generation> m_captionRun;
    void releaseCaptionRun();
    // The captions of an SRT file the user chose, in place of the edit's.
    void applyImportedCaptions(const QUrl& file);

    // What importCompanion learns of its file off the main thread.
    struct CompanionProbe {
        double length = 0;
    };
    void addCompanion(const QUrl& url, MediaPurpose purpose, double length);

    // ---- export (private) -------------------------------------------------

    // Answers of an earlier export panel are ignored.
    QUuid m_savePanelToken;
    // "<source name without its extension>-edited.mp4".
    static QString exportFileName(const QUrl& source);
    void finishExport(const std::shared_ptr<VideoEditTask>& task, const QUuid& token,
                      const VideoEditTask::Outcome<QUrl>& outcome);
};

} // namespace pierlane
