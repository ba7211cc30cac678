#pragma once

// The recorder's one session: the state of the current take, published to
// the whole application (the notch, the recorder window, the quit path).
// begin() stages the take's files beside the chosen name, counts down 3, 2,
// 1, prepares and starts the take's capture and the webcam, and then runs an
// elapsed-time ticker with a no-frames watchdog; stop() cancels a take that
// is not yet recording and finishes and publishes one that is, with its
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

#include "recorder/capture/RecordingAVSettings.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/capture/RecordingOutputFile.h"
#include "recorder/capture/RecordingPhase.h"
#include "recorder/capture/RecordingSource.h"
#include "recorder/capture/RecordingTakeCapture.h"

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
class SerialWorker;

class RecordingSession : public QObject {
    Q_OBJECT

public:
    static inline const QString initialStatusText = QStringLiteral("Choose a source to record video only.");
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

    bool m_shuttingDown = false;
    bool m_shutdownInFlight = false;
    bool m_shutdownWasBusy = false;
    QList<std::function<void(bool)>> m_shutdownWaiters;
    bool m_takeSaves = true;
    bool m_shutdownHangs = false;
};

} // namespace pierlane
