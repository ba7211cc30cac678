#pragma once

// The recorder's one session: the state of the current take, published to
// the whole application (the notch, the recorder window, the quit path).
// The requests that lead to a take: refreshSources() lists what can be
// recorded (off the main thread), chooseDestinationAndStart() checks the
// permissions and asks where to save in a free-standing save panel, and
// quickStart() starts at once from the last source and folder; both start
// paths share the permission preflight, and both end in begin().
// begin() stages the take's files beside the chosen name, counts down 3, 2,
// 1, prepares and starts the take's capture and the webcam, and then runs an
// elapsed-time ticker with a no-frames watchdog; stop() cancels a request
// still in its checks (closing an open save panel) or a take that is not
// yet recording, and finishes and publishes one that is, with its
// webcam file and, when the take followed or recorded the pointer, the
// pointer-motion sidecar (a pointer reader is made for each take and
// released with it; a sidecar that cannot be written leaves the video
// saved and says why in error()); discard()
// abandons it; shutdown() ends the take before quitting. Every published
// field changes on the main thread only; callbacks from the capture's threads
// come back as queued calls that carry the take's generation, and a stale
// one changes nothing.
//
// The ticker measures the take's length on the boot clock, which keeps
// counting through a suspend; system sleep stops a busy take
// (systemWillSleep()) and nothing resumes it afterwards.

#include "platform/ScreenCapturePermission.h"
#include "recorder/capture/RecordingAVPermission.h"
#include "recorder/capture/RecordingAVSettings.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/capture/RecordingOutputFile.h"
#include "recorder/capture/RecordingPhase.h"
#include "recorder/capture/RecordingSource.h"
#include "recorder/capture/RecordingTakeCapture.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class PointerSampler;
class RecordingCameraCapture;
class RecordingLastUsed;
class RecordingOptions;
class RecordingSavePanel;
class SerialWorker;

class RecordingSession : public QObject {
    Q_OBJECT

public:
    static inline const QString initialStatusText = QStringLiteral("Choose a source to record video only.");
    static inline const QString noSourcesText =
        QStringLiteral("No available displays or windows. Try refreshing after unlocking the computer.");
    static inline const QString lastSourceGoneText =
        QStringLiteral("Last source is no longer available. Choose a source.");
    // The take stops when no frame has reached the writer this far in.
    static constexpr double noFramesLimitSeconds = 12;

    // What the session works with; every member may be left empty.
    struct Services {
        // The capture options each take copies; none: the defaults.
        RecordingOptions* options = nullptr;
        // The webcam; none: takes record no webcam.
        RecordingCameraCapture* camera = nullptr;
        // Free bytes of a folder (RecordingDiskSpace::availableBytes).
        std::function<std::optional<qint64>(const QString& folder)> availableBytes;
        // Whether Screen Recording access counts as granted
        // (ScreenCapturePermission::allowed), and the record of a capture
        // refused for lack of it (recordCaptureAccess(false)).
        std::function<bool()> screenAccessAllowed;
        std::function<void(bool granted)> recordCaptureAccess;
        // Seconds on the boot clock (bootClockSeconds): the ticker's clock
        // and the pointer sampler's host clock, the one the screen frames
        // are stamped on.
        std::function<double()> clock;
        // Makes the pointer a take samples, once per take: a reader of the
        // system pointer holds a display connection, which is opened for
        // the take and closed with it. None, or a null result: the take
        // records no pointer motion.
        std::function<std::unique_ptr<PointerSampler>()> makePointerSampler;
        // Where the source and folder of each take are remembered for the
        // next quick start; none: nothing is remembered.
        RecordingLastUsed* lastUsed = nullptr;
        // The displays and windows there are now (RecordingCapture::sources);
        // throws the listing's error. It may block on the display server:
        // the session calls it on a worker thread of its own, one call at a
        // time. None: nothing to record.
        std::function<QList<RecordingSource>()> listSources;
        // Right before a take: whether Screen Recording access is granted and
        // the sentence when it is not (ScreenCapturePermission::ensureAccess),
        // answered once on the main thread. None: granted.
        std::function<void(std::function<void(ScreenCaptureResult)>)> ensureScreenAccess;
        // The microphone's or the camera's access (RecordingAVPermission::
        // ensure): none when granted. May block; called on the session's
        // worker thread. None: granted.
        std::function<std::optional<RecordingFailure>(RecordingMediaType)> ensureAVAccess;
        // What records a source's take (RecordingCaptureTake::preparer).
        // None: a take fails as its source gone.
        std::function<RecordingTakePreparer(const RecordingSource&)> makeTake;
        // Asks where a take chosen in the recorder window is saved; none:
        // such a start ends as cancelled.
        RecordingSavePanel* savePanel = nullptr;
        // The wall clock a take's default name is read from; none: now.
        std::function<QDateTime()> now;
        // One step of the countdown and the ticker's period.
        std::chrono::milliseconds countdownStep{1000};
        std::chrono::milliseconds tickInterval{250};
    };

    explicit RecordingSession(QObject* parent = nullptr);
    explicit RecordingSession(Services services, QObject* parent = nullptr);
    ~RecordingSession() override;

    RecordingPhase phase() const { return m_phase; }
    // The user-facing message of the last failure.
    const std::optional<QString>& error() const { return m_error; }
    bool errorNeedsSettings() const { return m_errorNeedsSettings; }
    // 3, 2 or 1 during the countdown.
    std::optional<int> countdown() const { return m_countdown; }
    const QString& statusText() const { return m_statusText; }
    // The running take's length; within a take it never decreases.
    double elapsedSeconds() const { return m_elapsedSeconds; }
    // The saved take's video and webcam file.
    const std::optional<QUrl>& originalURL() const { return m_originalURL; }
    const std::optional<QUrl>& webcamURL() const { return m_webcamURL; }
    // The take runs with less than was asked (camera or microphone).
    const std::optional<QString>& avNotice() const { return m_avNotice; }
    // The last take's hideNotch option (true before the first take).
    bool hidesOverlaysForTake() const { return m_hidesOverlaysForTake; }
    // The inputs the running take was started with.
    const RecordingAVSettings& activeAV() const { return m_activeAV; }
    // The system pointer is absent from the running take's frames.
    bool cursorHiddenInTake() const { return m_cursorHiddenInTake; }
    // The source picker's list, the picker's choice (which the recorder
    // window writes; no side effect) and whether a refresh of the list runs.
    const QList<RecordingSource>& sources() const { return m_sources; }
    const std::optional<RecordingSource::Kind>& selectedSource() const { return m_selectedSource; }
    void setSelectedSource(std::optional<RecordingSource::Kind> source);
    bool loadingSources() const { return m_loadingSources; }
    // A save panel asked by this session is open.
    bool savePanelOpen() const { return !m_savePanelToken.isNull(); }

    // "PierLane-Recording-2025-03-01T09-15-30Z.mp4": the take's name for a
    // take started at `now`, in UTC to the second.
    static QString defaultTakeName(const QDateTime& now);
    // Matches when both are displays or both windows, with equal ids.
    static bool matches(const RecordingSource& source, const RecordingSource::Kind& kind);

    // Lists the sources again, off the main thread; the list arrives later
    // in sources(). Nothing while a take is busy, a refresh runs or the
    // application quits. The selection stays when it is still listed, else
    // it becomes the first source; a listing that fails says why in error()
    // and keeps the list.
    void refreshSources();
    // The recorder window's record control: the permission preflight, then
    // the save panel for the selected source, whose confirmed file begins
    // the take. Nothing while busy, refreshing or quitting, or without a
    // listed selection.
    void chooseDestinationAndStart();
    // The notch's record button: the last source and folder, started
    // without asking. False when there is nothing to start from (no
    // remembered source that decodes, or no writable last folder): the
    // caller then shows the setup. True when the request was taken, or
    // ignored because a take is busy or the application quits.
    // `needsSetup` runs on the main thread when the remembered source is no
    // longer listed.
    bool quickStart(std::function<void()> needsSetup);
    // Screen Recording access, then the microphone and the camera as the
    // options want them; `then` runs on the main thread when every check
    // passed (a refused camera only leaves a notice for the take). Turns a
    // resting session preparing.
    void preflightThen(std::function<void()> then);
    // Shows the save panel for a take of `source` and returns at once.
    void presentSavePanel(const RecordingSource& source);

    // User choices the recorder window writes: the pointer is in the take,
    // and the pointer is left out of the frames for the editor to redraw.
    bool showsCursor() const { return m_showsCursor; }
    void setShowsCursor(bool shows);
    bool drawsCursorInEditor() const { return m_drawsCursorInEditor; }
    void setDrawsCursorInEditor(bool draws);
    // The camera notice of the preflight, handed to avNotice when the take
    // begins; with it set no webcam file is staged.
    void setPendingAVNotice(std::optional<QString> notice) { m_pendingAVNotice = std::move(notice); }

    // A preparing, counting-down, starting, recording or stopping session.
    static bool isBusy(RecordingPhase phase);

    // Starts a take of `source`, through the take the services make for it,
    // published under `destination`; as begin(kind, destination, prepare).
    bool begin(const RecordingSource& source, const QUrl& destination);
    // Starts a take that is published under `destination` (or the first free
    // numbered name beside it); `prepare` makes the chosen source's capture.
    // A session at rest first turns preparing. False, and nothing changes,
    // while a take is busy or the application quits.
    bool begin(const QUrl& destination, RecordingTakePreparer prepare);
    // The same for a take of `source`, which is remembered with the folder
    // of `destination` for the next quick start before the take starts, so
    // a take that fails or is cancelled is remembered too.
    bool begin(const RecordingSource::Kind& source, const QUrl& destination, RecordingTakePreparer prepare);

    // Publishes a failure: error and its settings flag, no countdown, a
    // busy phase turns failed, and the status line.
    void report(const RecordingFailure& failure, const QString& status);

    // Finishes or abandons the take in progress and answers, on the main
    // thread through the event loop, whether quitting may go on: false only
    // when a busy take ended in the failed phase. A shutdown already under
    // way is reused: every caller gets the same answer.
    void shutdown(std::function<void(bool)> done);
    // Quitting began: new takes are refused until the quit is cancelled.
    bool isShuttingDown() const { return m_shuttingDown; }

    // After a quit was cancelled: in the idle, ready and failed phases,
    // forgets the shutdown so that recording works normally again; in the
    // other phases nothing.
    void resumeAfterCancelledTermination();

    // Stops the session: a start that is not yet recording is cancelled
    // (ending in idle), a recording take finished and published; at rest
    // and while stopping nothing.
    void stop();
    // While recording, abandons the take: its staged files are deleted. In
    // any other phase exactly stop().
    void discard();

    // The machine is going to sleep: a busy take is stopped, and the status
    // says it will not resume.
    void systemWillSleep();

    // For tests: the session's state, and whether finishing a busy take
    // that was not started by begin() saves it (ready) or fails (failed)
    // when shutting down.
    void setStateForTesting(RecordingPhase phase, std::optional<QString> error = std::nullopt);
    // For tests of the views: the values a take and a refresh publish along
    // the way, each published as they are.
    void setCountdownForTesting(std::optional<int> countdown);
    void setElapsedSecondsForTesting(double seconds);
    void setHidesOverlaysForTakeForTesting(bool hides);
    void setSourcesForTesting(QList<RecordingSource> sources, bool loading);
    void setTakeSavesForTesting(bool saves) { m_takeSaves = saves; }
    // A take that never finishes: shutdown() does not answer.
    void setShutdownHangsForTesting(bool hangs) { m_shutdownHangs = hangs; }

signals:
    void phaseChanged(RecordingPhase phase);
    // Any published value other than the phase changed.
    void changed();

private:
    struct Take;
    struct Finished;

    void setPhase(RecordingPhase phase);
    void setStatus(const QString& text);
    void finishShutdown();
    void answerShutdown();

    void runStaging(const QUuid& token);
    void countdownStep(const QUuid& token, int remaining);
    void startCapture(const QUuid& token);
    void abortStart(const QUuid& token, std::exception_ptr error, bool cancelled);
    void startTicker(const QUuid& token);
    void tick(const QUuid& token);
    void finishRecording();
    void deliverFinished(const QUuid& token, Finished finished);
    void failFinishing(const QUuid& token, std::exception_ptr error, bool kept);
    void cleanUpTake();
    void onProgress(const QUuid& token, double seconds);
    void onCaptureFailure(const QUuid& token, const RecordingFailure& failure);
    void onNotice(const QUuid& token, const QString& notice);
    void cancelMotionSampler();
    bool screenAccessAllowed() const;

    struct Listed;
    SerialWorker& requests();
    void listSources(std::function<void(Listed)> deliver);
    void deliverRefresh(const QUuid& token, Listed listed);
    // The preflight `token` is the current one, not cancelled, and the
    // session is still preparing.
    bool preflightLive(const QUuid& token) const;
    void afterScreenAccess(const QUuid& token, const ScreenCaptureResult& access, std::function<void()> then);
    void askAVAccess(RecordingMediaType type, std::function<void(std::optional<RecordingFailure>)> done);
    void savePanelAnswered(const QUuid& token, const RecordingSource& source, const std::optional<QUrl>& chosen);
    void quickStartListed(const QUuid& token, const RecordingSource::Kind& kind, const QUrl& destination,
                          const std::function<void()>& needsSetup, Listed listed);
    void closeSavePanel();

    Services m_services;
    RecordingPhase m_phase = RecordingPhase::idle;
    std::optional<QString> m_error;
    bool m_errorNeedsSettings = false;
    std::optional<int> m_countdown;
    QString m_statusText = initialStatusText;
    double m_elapsedSeconds = 0;
    std::optional<QUrl> m_originalURL;
    std::optional<QUrl> m_webcamURL;
    std::optional<QString> m_avNotice;
    std::optional<QString> m_pendingAVNotice;
    RecordingAVSettings m_activeAV;
    bool m_hidesOverlaysForTake = true;
    bool m_showsCursor = true;
    bool m_drawsCursorInEditor = false;
    bool m_cursorHiddenInTake = false;
    bool m_hasFrames = false;
    QUuid m_generation = QUuid::createUuid();

    std::unique_ptr<Take> m_take;
    QTimer m_countdownTimer;
    QTimer m_ticker;
    double m_tickerStart = 0;
    std::unique_ptr<SerialWorker> m_publisher;

    QList<RecordingSource> m_sources;
    std::optional<RecordingSource::Kind> m_selectedSource;
    bool m_loadingSources = false;
    // The running refresh, and whether the quit cancelled it.
    QUuid m_sourceTask;
    bool m_sourceTaskCancelled = false;
    // The running preflight, and whether stop() cancelled it.
    QUuid m_operation;
    bool m_operationCancelled = false;
    // The open save panel's request.
    QUuid m_savePanelToken;
    // Where the source listing and the access checks run.
    std::unique_ptr<SerialWorker> m_requests;

    bool m_shuttingDown = false;
    bool m_shutdownInFlight = false;
    bool m_shutdownWasBusy = false;
    QList<std::function<void(bool)>> m_shutdownWaiters;
    bool m_takeSaves = true;
    bool m_shutdownHangs = false;
};

} // namespace pierlane
