/*
 * Drives one screen recording from access checks and the save panel through staging, countdown and
 * capture to publication, mirrored in a phase, a status line and an error line. Source listing and
 * media access run on one serial worker and publishing on another, while capture callbacks are
 * queued back to the session. Late answers are sorted out by tokens: m_operation for the
 * preflight, m_generation for the latest take and Take::token for the files still held. A take
 * must be released before answerShutdown() can answer a pending quit, so the ending paths do these
 * in that order.
 */
#include "recorder/capture/RecordingSession.h"

#include "foundation/MonotonicClock.h"
#include "foundation/SerialWorker.h"
#include "platform/PointerSampler.h"
#include "recorder/capture/NoReplacePublish.h"
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/capture/RecordingLastUsed.h"
#include "recorder/capture/RecordingMotionSampler.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSavePanel.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace pierlane {

namespace {

const QString cancelledText = QStringLiteral("Recording cancelled.");
const QString cancellingText = QStringLiteral("Cancelling capture…");
const QString couldNotStartText = QStringLiteral("Recording could not start.");
const QString couldNotSaveText = QStringLiteral("Recording could not be saved.");
const QString readyText = QStringLiteral("Ready.");

// A webcam problem becomes this notice and not an error, because the screen recording goes on
// without it. A reason of "Denied" reads "Camera unavailable (Denied). Screen recording continued
// without the webcam."
QString cameraUnavailable(const QString& description)
{
    return QStringLiteral("Camera unavailable (") + description
           + QStringLiteral("). Screen recording continued without the webcam.");
}

// The description of whatever was thrown, as the platform words it.
QString describe(const std::exception_ptr& thrown)
{
    // Rethrowing is the way to get at the type behind an exception_ptr. RecordingException comes
    // first because it carries its own worded description; what() is the fallback for other
    // standard exceptions.
    try {
        std::rethrow_exception(thrown);
    } catch (const RecordingException& exception) {
        return exception.error().errorDescription();
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        // Something thrown that is not a std::exception has no text to show, so the general save
        // wording stands in.
        return RecordingError::save().errorDescription();
    }
}

// Why the pointer-motion sidecar at `sidecarPath` could not be written, as
// the platform words each refusal of RecordingMotionTrack::save.
QString describeSidecarFailure(const std::exception_ptr& thrown, const QString& sidecarPath)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const NoReplacePublish::Exists&) {
        // For "Demo.mp4" in the folder "Movies" the message names “Demo.mp4.pierlane-motion.json”
        // and “Movies”: the last path component of each, not the full path.
        const QFileInfo sidecar(sidecarPath);
        return QStringLiteral("The file “") + sidecar.fileName() + QStringLiteral("” couldn’t be saved in the folder “")
               + QFileInfo(sidecar.absolutePath()).fileName()
               + QStringLiteral("” because a file with the same name already exists.");
    } catch (...) {
        return describe(thrown);
    }
}

} // namespace

// The running take: its files, its capture and how far its start has come.
struct RecordingSession::Take {
    // Queued steps carry a copy of this token and compare it with the take they find, so a step
    // left over from an ended take does nothing to its successor.
    QUuid token;
    QUrl destination;
    // May be empty. That is noticed only in startCapture(), after the countdown, where it is
    // reported as a missing target.
    RecordingTakePreparer prepare;
    RecordingOptionsSnapshot options;
    bool cursor = true;
    // Set by stop() while the take is still starting. It ends nothing by itself: runStaging() and
    // startCapture() look at it and call abortStart(), which releases the take.
    bool cancelled = false;
    // True from a successful camera start until the webcam file is finished or discarded. Whoever
    // ends the camera early clears it so that the later cleanup does not discard again.
    bool webcamRecording = false;
    // The outputs are declared before the capture because members are destroyed in reverse order:
    // the capture goes first, and only then are the staging folders it wrote into removed.
    std::unique_ptr<RecordingOutputFile> output;
    std::unique_ptr<RecordingOutputFile> webcamOutput;
    std::unique_ptr<RecordingTakeCapture> capture;
    // The take's pointer motion: the state the capture feeds, the pointer
    // read for this take alone and the sampler over both (released before
    // the pointer it reads), and the track it left when the take stopped.
    std::shared_ptr<RecordingMotionCaptureState> motionState;
    std::unique_ptr<PointerSampler> pointer;
    std::unique_ptr<RecordingMotionSampler> motionSampler;
    std::optional<RecordingMotionTrack> track;
    bool finishing = false;
};

// What a listing of the sources came back with: the list, or what it threw.
struct RecordingSession::Listed {
    QList<RecordingSource> sources;
    // Null after a successful listing, and also when no listing service is set; both then count as
    // a valid, possibly empty, list.
    std::exception_ptr error;
};

// What the publishing off the main thread came back with.
struct RecordingSession::Finished {
    // Either this or videoError is set, never both: the publishing job returns at once when the
    // video fails, so the webcam and sidecar results exist only beside a published video.
    std::optional<QUrl> video;
    std::exception_ptr videoError;
    std::optional<QString> webcamNotice;
    std::optional<QUrl> webcam;
    // Why the pointer-motion sidecar could not be written.
    std::optional<QString> sidecarError;
};

RecordingSession::RecordingSession(QObject* parent)
    : RecordingSession(Services{}, parent)
{
}

// Only these three services get defaults, because later code calls them without checking. The
// other optional services may stay unset and are tested where they are used.
RecordingSession::RecordingSession(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.availableBytes)
        m_services.availableBytes = RecordingDiskSpace::availableBytes;
    if (!m_services.clock)
        m_services.clock = bootClockSeconds;
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTimeUtc(); };
    // Single shot because countdownStep() starts the timer again for each number; a repeating
    // timer could fire once more after the countdown has ended.
    m_countdownTimer.setSingleShot(true);
    m_countdownTimer.setTimerType(Qt::PreciseTimer);
    m_ticker.setTimerType(Qt::PreciseTimer);
}

RecordingSession::~RecordingSession()
{
    // A listing or access check still running ends before the session goes;
    // its answer is not delivered.
    m_requests.reset();
    closeSavePanel();
    m_countdownTimer.stop();
    m_ticker.stop();
    // Publishing that is still running ends before the take's files go.
    m_publisher.reset();
    if (m_take && m_take->capture) {
        // Ends the capture without publishing anything. A failure is swallowed because an
        // exception must not leave a destructor, and the staging folder is removed with the take
        // anyway.
        try {
            m_take->capture->finish(true);
        } catch (...) {
        }
    }
    // The camera is a service the take does not own, so releasing the take would not end its
    // recording; it has to be told separately.
    if (m_take && m_take->webcamRecording && m_services.camera)
        m_services.camera->discard();
}

bool RecordingSession::isBusy(RecordingPhase phase)
{
    return pierlane::isBusy(phase);
}

bool RecordingSession::screenAccessAllowed() const
{
    // Without an access service the screen counts as allowed, which steers failure texts away from
    // blaming a missing permission.
    return m_services.screenAccessAllowed ? m_services.screenAccessAllowed() : true;
}

void RecordingSession::setShowsCursor(bool shows)
{
    m_showsCursor = shows;
    emit changed();
}

void RecordingSession::setDrawsCursorInEditor(bool draws)
{
    m_drawsCursorInEditor = draws;
    emit changed();
}

void RecordingSession::setSelectedSource(std::optional<RecordingSource::Kind> source)
{
    m_selectedSource = std::move(source);
    emit changed();
}

// The time is converted to UTC and its parts are joined with hyphens, so 10:05:07 in a zone one
// hour ahead of UTC ends the name with "T09-05-07Z.mp4". Two takes begun within one second propose
// the same name; publishing then picks a numbered variant.
QString RecordingSession::defaultTakeName(const QDateTime& now)
{
    return QStringLiteral("PierLane-Recording-")
           + now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + QStringLiteral("Z.mp4");
}

bool RecordingSession::matches(const RecordingSource& source, const RecordingSource::Kind& kind)
{
    return source.kind == kind;
}

// Created on first use and shared by source listings and microphone and camera checks, so these
// jobs run one after another: a slow listing holds back an access check submitted after it.
SerialWorker& RecordingSession::requests()
{
    if (!m_requests) {
        m_requests = std::make_unique<SerialWorker>();
        m_requests->setObjectName(QStringLiteral("app.pierlane.recorder.requests"));
        // One generation for the session's life: the tokens decide which
        // answers count.
        m_requests->begin();
    }
    return *m_requests;
}

void RecordingSession::listSources(std::function<void(Listed)> deliver)
{
    // The job copies the listing function and touches nothing of the session. Whatever the
    // function throws travels back as data in Listed, so it surfaces in the delivery step and not
    // on the worker.
    requests().submit(
        [list = m_services.listSources] {
            Listed listed;
            if (!list)
                return listed;
            try {
                listed.sources = list();
            } catch (...) {
                listed.error = std::current_exception();
            }
            return listed;
        },
        std::move(deliver));
}

void RecordingSession::refreshSources()
{
    // A refresh would replace the list and selection, so it is refused during a take or preflight,
    // during another refresh and after shutdown has begun.
    if (isBusy(m_phase) || m_loadingSources || m_shuttingDown)
        return;
    m_loadingSources = true;
    m_error.reset();
    emit changed();
    const QUuid token = QUuid::createUuid();
    m_sourceTask = token;
    m_sourceTaskCancelled = false;
    // The bare pointer to the session relies on the destructor ending the worker before any other
    // member goes.
    listSources([this, token](Listed listed) { deliverRefresh(token, std::move(listed)); });
}

void RecordingSession::deliverRefresh(const QUuid& token, Listed listed)
{
    if (token != m_sourceTask)
        return;
    m_sourceTask = QUuid();
    m_loadingSources = false;
    // Shutdown dropped this refresh: the result is thrown away, but the loading flag is still
    // cleared and announced, or the session would seem to load forever.
    if (m_sourceTaskCancelled) {
        emit changed();
        return;
    }
    if (listed.error) {
        // Said as the screen capture says a failed listing; the list, the
        // selection and the status stay.
        ScreenCaptureError error{ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
        // Only a ScreenCaptureException brings its own domain and code. Any other exception leaves
        // the grab-failed default above in place, so classify() always has an error to word.
        try {
            std::rethrow_exception(listed.error);
        } catch (const ScreenCaptureException& thrown) {
            error = thrown.error();
        } catch (...) {
        }
        m_error = ScreenCaptureResult::classify(error, screenAccessAllowed()).message;
        emit changed();
        return;
    }
    m_sources = std::move(listed.sources);
    // The selection survives when a source of the same kind value is still listed. With B
    // selected, a new list of A and B keeps B, a list of A and C moves to A, and an empty list
    // clears the selection.
    const bool kept = m_selectedSource
                      && std::any_of(m_sources.cbegin(), m_sources.cend(),
                                     [&](const RecordingSource& source) { return matches(source, *m_selectedSource); });
    if (!kept)
        m_selectedSource = m_sources.isEmpty() ? std::nullopt : std::optional(m_sources.first().kind);
    m_statusText = m_sources.isEmpty() ? noSourcesText : readyText;
    emit changed();
}

// True while the preflight that owns the token may still go on. The null check matters because
// m_operation itself is null after a refusal, and two null tokens would otherwise match. Every
// asynchronous answer has to pass here again, since the user may have stopped in the meantime.
bool RecordingSession::preflightLive(const QUuid& token) const
{
    return !token.isNull() && token == m_operation && !m_operationCancelled && m_phase == RecordingPhase::preparing;
}

// Runs the checks in order (screen, then microphone, then camera) and calls `then` only if the
// request is still live at the end. A refusal or a cancel ends it without calling `then`, so
// callers cannot rely on it for cleanup.
void RecordingSession::preflightThen(std::function<void()> then)
{
    if (m_phase == RecordingPhase::idle || m_phase == RecordingPhase::ready || m_phase == RecordingPhase::failed)
        setPhase(RecordingPhase::preparing);
    m_error.reset();
    m_errorNeedsSettings = false;
    setStatus(QStringLiteral("Checking Screen Recording access…"));
    // The fresh token makes answers to any earlier preflight stale, and it must be stored before
    // access is asked for because the answer may arrive within that call.
    const QUuid token = QUuid::createUuid();
    m_operation = token;
    m_operationCancelled = false;
    // With no service to ask, the next step runs inside this call, so `then` can run before
    // preflightThen() returns.
    if (!m_services.ensureScreenAccess) {
        afterScreenAccess(token, ScreenCaptureResult{true, QString()}, std::move(then));
        return;
    }
    QPointer<RecordingSession> self(this);
    // The answer may come after the session is gone, so it holds a guarded pointer and checks it
    // first.
    m_services.ensureScreenAccess([self, token, then = std::move(then)](ScreenCaptureResult access) mutable {
        if (self)
            self->afterScreenAccess(token, access, std::move(then));
    });
}

// Answers with no failure when access is granted or no service is set. In the second case `done`
// runs before this returns; otherwise the question is asked on the request worker.
void RecordingSession::askAVAccess(RecordingMediaType type,
                                   std::function<void(std::optional<RecordingFailure>)> done)
{
    if (!m_services.ensureAVAccess) {
        done(std::nullopt);
        return;
    }
    requests().submit([ensure = m_services.ensureAVAccess, type] { return ensure(type); }, std::move(done));
}

void RecordingSession::afterScreenAccess(const QUuid& token, const ScreenCaptureResult& access,
                                         std::function<void()> then)
{
    if (!preflightLive(token))
        return;
    if (!access.allowed) {
        // Giving up the operation makes a second answer with the same token fail preflightLive().
        m_operation = QUuid();
        report(RecordingFailure{access.message, true}, QStringLiteral("Screen Recording is not available."));
        return;
    }
    // The settings are read again in begin(), so this snapshot only decides which permissions are
    // asked for.
    const RecordingAVSettings av =
        m_services.options ? m_services.options->snapshot().av : RecordingOptionsSnapshot{}.av;
    m_pendingAVNotice.reset();
    // The camera is asked only once the microphone passed or was not
    // wanted; a refused camera leaves the take without the webcam.
    auto camera = [this, token, av, then = std::move(then)]() mutable {
        if (!preflightLive(token))
            return;
        // Checked once more just before the caller's step, as it sits at the end of both the
        // camera and the no-camera path.
        auto run = [this, token, then = std::move(then)]() mutable {
            if (preflightLive(token))
                then();
        };
        if (!av.camera) {
            run();
            return;
        }
        askAVAccess(RecordingMediaType::video,
                    [this, token, run = std::move(run)](std::optional<RecordingFailure> failure) mutable {
                        if (!preflightLive(token))
                            return;
                        // This notice does two jobs later: begin() shows it as the take's notice,
                        // and runStaging() makes no webcam file while it is set.
                        if (failure)
                            m_pendingAVNotice = cameraUnavailable(failure->message);
                        run();
                    });
    };
    // An unwanted microphone is not asked about at all; the camera step then follows directly.
    if (!av.microphone) {
        camera();
        return;
    }
    askAVAccess(RecordingMediaType::audio,
                [this, token, camera = std::move(camera)](std::optional<RecordingFailure> failure) mutable {
                    if (token != m_operation)
                        return;
                    if (failure) {
                        // Published even after the request was cancelled:
                        // the phase then stays as the cancel left it.
                        m_operation = QUuid();
                        report(*failure, QStringLiteral("Microphone is not available."));
                        return;
                    }
                    // If the request was cancelled but the microphone was granted, camera() ends
                    // it at its own preflightLive() check.
                    camera();
                });
}

// Starts nothing unless the selected source is still in the current list. The rest is a chain:
// preflight, save panel, then begin() with the chosen file.
void RecordingSession::chooseDestinationAndStart()
{
    if (isBusy(m_phase) || m_loadingSources || m_shuttingDown || !m_selectedSource)
        return;
    const auto source = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                     [&](const RecordingSource& listed) { return matches(listed, *m_selectedSource); });
    if (source == m_sources.cend())
        return;
    QPointer<RecordingSession> self(this);
    // The source is captured by value because m_sources can be replaced while the access questions
    // are open, which would leave the iterator dangling.
    preflightThen([self, chosen = *source] {
        if (self)
            self->presentSavePanel(chosen);
    });
}

void RecordingSession::presentSavePanel(const RecordingSource& source)
{
    // No panel was opened, so m_savePanelToken is normally null and the null token passed here
    // matches it; the request then ends like a cancelled panel.
    if (!m_services.savePanel) {
        savePanelAnswered(QUuid(), source, std::nullopt);
        return;
    }
    const std::optional<QUrl> folder = m_services.lastUsed ? m_services.lastUsed->folder() : std::nullopt;
    const RecordingSavePanelRequest request =
        RecordingSavePanelRequest::forTake(defaultTakeName(m_services.now()), folder);
    const QUuid token = QUuid::createUuid();
    // Stored before present() so that a panel answering within that call is still recognised.
    m_savePanelToken = token;
    setStatus(QStringLiteral("Choose where to save the original video."));
    QPointer<RecordingSession> self(this);
    m_services.savePanel->present(request, [self, token, source](std::optional<QUrl> chosen) {
        if (self)
            self->savePanelAnswered(token, source, chosen);
    });
}

void RecordingSession::savePanelAnswered(const QUuid& token, const RecordingSource& source,
                                         const std::optional<QUrl>& chosen)
{
    if (token != m_savePanelToken)
        return;
    // Cleared before acting on the answer, so a second answer from the same panel no longer
    // matches.
    m_savePanelToken = QUuid();
    if (m_phase != RecordingPhase::preparing)
        return;
    if (chosen && chosen->isLocalFile()) {
        begin(source, *chosen);
        return;
    }
    // Reached when the user chose nothing, and also when the chosen URL is not a local file;
    // either way no take is made.
    setPhase(RecordingPhase::idle);
    setStatus(cancelledText);
}

void RecordingSession::closeSavePanel()
{
    if (m_savePanelToken.isNull())
        return;
    // The token goes first: even a panel that runs its completion from inside close() is then
    // ignored.
    m_savePanelToken = QUuid();
    if (m_services.savePanel)
        m_services.savePanel->close();
}

// Repeats the last source and folder without a save panel. True means the request was taken up, or
// that the session is busy or shutting down and nothing more is needed; false means no source or
// folder is remembered and the caller must offer a setup. A source that has vanished is found out
// only later and reported through `needsSetup`.
bool RecordingSession::quickStart(std::function<void()> needsSetup)
{
    if (isBusy(m_phase) || m_shuttingDown)
        return true;
    if (!m_services.lastUsed)
        return false;
    const std::optional<RecordingSource::Kind> kind = m_services.lastUsed->source();
    if (!kind)
        return false;
    const std::optional<QUrl> folder = m_services.lastUsed->folder();
    if (!folder)
        return false;
    // The name is fixed when the request is made, so time spent on the access questions does not
    // show in it.
    const QUrl destination =
        QUrl::fromLocalFile(QDir(folder->toLocalFile()).filePath(defaultTakeName(m_services.now())));
    QPointer<RecordingSession> self(this);
    preflightThen([self, kind = *kind, destination, needsSetup = std::move(needsSetup)] {
        if (!self)
            return;
        // The preflight has just passed with this token, so m_operation is the current request and
        // can guard the listing that follows.
        const QUuid token = self->m_operation;
        RecordingSession* session = self;
        // The sources are listed anew because the remembered kind must match something that exists
        // now, not an entry of an older list.
        session->listSources([session, token, kind, destination, needsSetup](Listed listed) {
            session->quickStartListed(token, kind, destination, needsSetup, std::move(listed));
        });
    });
    return true;
}

void RecordingSession::quickStartListed(const QUuid& token, const RecordingSource::Kind& kind,
                                        const QUrl& destination, const std::function<void()>& needsSetup,
                                        Listed listed)
{
    if (!preflightLive(token))
        return;
    if (listed.error) {
        report(RecordingFailure::classify(listed.error, screenAccessAllowed()), couldNotStartText);
        return;
    }
    m_sources = std::move(listed.sources);
    const auto source = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                     [&](const RecordingSource& entry) { return matches(entry, kind); });
    if (source != m_sources.cend()) {
        // The take carries the source's title of now.
        m_selectedSource = kind;
        emit changed();
        // Copied out of m_sources before begin(), whose signals could lead a listener to change
        // the list behind the iterator.
        const RecordingSource chosen = *source;
        begin(chosen, destination);
        return;
    }
    // The remembered source is gone. The first one listed becomes the selection, but it is not
    // recorded in its place: the phase returns to idle and the caller's setup is opened.
    m_selectedSource = m_sources.isEmpty() ? std::nullopt : std::optional(m_sources.first().kind);
    emit changed();
    setPhase(RecordingPhase::idle);
    setStatus(lastSourceGoneText);
    if (needsSetup)
        needsSetup();
}

void RecordingSession::setStatus(const QString& text)
{
    // Announces every field set before it, not just the text, so callers change their other state
    // first and finish with this call.
    m_statusText = text;
    emit changed();
}

void RecordingSession::report(const RecordingFailure& failure, const QString& status)
{
    // The error is stored before the phase moves, so a listener to phaseChanged already finds the
    // message. A session that is not busy keeps its phase: a refusal arriving after a cancel shows
    // its text without turning idle into failed.
    m_error = failure.message;
    m_errorNeedsSettings = failure.needsSettings;
    m_countdown.reset();
    if (isBusy(m_phase))
        setPhase(RecordingPhase::failed);
    setStatus(status);
}

bool RecordingSession::begin(const RecordingSource& source, const QUrl& destination)
{
    // A missing makeTake service gives an empty preparer. The take still begins and counts down,
    // then fails in startCapture().
    return begin(source.kind, destination, m_services.makeTake ? m_services.makeTake(source) : RecordingTakePreparer{});
}

bool RecordingSession::begin(const RecordingSource::Kind& source, const QUrl& destination,
                             RecordingTakePreparer prepare)
{
    if (!begin(destination, std::move(prepare)))
        return false;
    // Before the take starts: a take that fails or is cancelled is still the
    // one a quick start repeats.
    if (m_services.lastUsed)
        m_services.lastUsed->remember(source, destination);
    return true;
}

bool RecordingSession::begin(const QUrl& destination, RecordingTakePreparer prepare)
{
    // The preparing phase is let through because the preflight leaves it set. A take that was
    // cancelled but not yet released still blocks a new one, even if the phase already reads idle.
    if (m_shuttingDown || m_take || (isBusy(m_phase) && m_phase != RecordingPhase::preparing))
        return false;
    if (m_phase != RecordingPhase::preparing)
        setPhase(RecordingPhase::preparing);
    auto take = std::make_unique<Take>();
    take->token = QUuid::createUuid();
    // Outlives the take on purpose: after the take is released, late callbacks are still compared
    // with the latest generation.
    m_generation = take->token;
    take->destination = destination;
    take->prepare = std::move(prepare);
    take->options = m_services.options ? m_services.options->snapshot() : RecordingOptionsSnapshot{};
    // The pointer is sampled exactly when the editor is to redraw it.
    take->options.recordsPointer = m_drawsCursorInEditor;
    // The frames and the editor must not both show the pointer. Shown and drawn in the editor
    // gives no pointer in the frames but recorded samples; shown and not drawn there gives the
    // pointer in the frames and no samples.
    take->cursor = m_showsCursor && !m_drawsCursorInEditor;
    m_hidesOverlaysForTake = take->options.hideNotch;
    m_activeAV = take->options.av;
    // Takes over a camera refusal from the preflight, which happened before there was a take to
    // carry it.
    m_avNotice = m_pendingAVNotice;
    m_webcamURL.reset();
    m_elapsedSeconds = 0;
    m_hasFrames = false;
    m_error.reset();
    m_errorNeedsSettings = false;
    emit changed();
    const QUuid token = take->token;
    m_take = std::move(take);
    // Staging waits for the next turn of the event loop, so begin() returns before disk work
    // starts and a stop() in between only needs to mark the take cancelled.
    QMetaObject::invokeMethod(this, [this, token] { runStaging(token); }, Qt::QueuedConnection);
    return true;
}

void RecordingSession::runStaging(const QUuid& token)
{
    if (!m_take || m_take->token != token)
        return;
    if (m_take->cancelled) {
        abortStart(token, {}, true);
        return;
    }
    // Everything that touches the disk happens before the countdown, so a full volume or an
    // unwritable folder is reported at once. Free space that cannot be read does not stop the
    // take.
    try {
        const QString folder = QFileInfo(m_take->destination.toLocalFile()).absolutePath();
        if (const std::optional<RecordingError> refusal = RecordingDiskSpace::check(m_services.availableBytes(folder)))
            throw RecordingException(*refusal);
        m_take->output = std::make_unique<RecordingOutputFile>(m_take->destination);
        // The camera must be wanted, permitted and present. The later steps take an existing
        // webcamOutput as proof that m_services.camera is set.
        if (m_take->options.av.camera && !m_pendingAVNotice && m_services.camera) {
            // "Demo.mp4" records its webcam as "Demo-webcam.mp4" beside it.
            const QFileInfo chosen(m_take->destination.toLocalFile());
            const QString webcam = chosen.absolutePath() + QLatin1Char('/')
                                   + NoReplacePublish::withoutPathExtension(chosen.fileName())
                                   + QStringLiteral("-webcam.mp4");
            m_take->webcamOutput = std::make_unique<RecordingOutputFile>(QUrl::fromLocalFile(webcam));
        }
    } catch (...) {
        abortStart(token, std::current_exception(), false);
        return;
    }
    if (m_phase == RecordingPhase::preparing)
        setPhase(RecordingPhase::countdown);
    countdownStep(token, 3);
}

// Shows one number and arms the timer for the next. From 3 it runs 3, 2, 1 and then
// startCapture(), so the wait is three countdown intervals in all.
void RecordingSession::countdownStep(const QUuid& token, int remaining)
{
    m_countdown = remaining;
    setStatus(QStringLiteral("Recording starts in %1…").arg(remaining));
    // Each step connects a new handler holding its own number. Without this disconnect the older
    // ones would fire again and the numbers would run side by side.
    m_countdownTimer.disconnect(this);
    connect(&m_countdownTimer, &QTimer::timeout, this, [this, token, remaining] {
        if (!m_take || m_take->token != token)
            return;
        if (remaining > 1)
            countdownStep(token, remaining - 1);
        else
            startCapture(token);
    });
    m_countdownTimer.start(int(m_services.countdownStep.count()));
}

// Turns the counted-down take into a running one: it builds the request, prepares the capture,
// starts the pointer sampler, the capture and then the webcam. Any failure up to the capture's
// start goes to abortStart(); from there on, a webcam failure only costs the webcam.
void RecordingSession::startCapture(const QUuid& token)
{
    if (!m_take || m_take->token != token)
        return;
    if (m_take->cancelled) {
        abortStart(token, {}, true);
        return;
    }
    m_countdown.reset();
    if (m_phase == RecordingPhase::countdown)
        setPhase(RecordingPhase::starting);
    setStatus(QStringLiteral("Starting video capture…"));
    QPointer<RecordingSession> self(this);
    RecordingTakeRequest request;
    request.url = m_take->output->temporary();
    request.cursor = m_take->cursor;
    request.options = m_take->options;
    // Progress, failure and notice are all queued, so they are handled in the session's own event
    // loop and not inside the capture's call. The token then tells whether they still concern the
    // current take.
    request.progress = [self, token](double seconds) {
        QMetaObject::invokeMethod(
            self, [self, token, seconds] { if (self) self->onProgress(token, seconds); }, Qt::QueuedConnection);
    };
    request.failure = [self, token](const RecordingFailure& failure) {
        QMetaObject::invokeMethod(
            self, [self, token, failure] { if (self) self->onCaptureFailure(token, failure); }, Qt::QueuedConnection);
    };
    request.notice = [self, token](const QString& notice) {
        QMetaObject::invokeMethod(
            self, [self, token, notice] { if (self) self->onNotice(token, notice); }, Qt::QueuedConnection);
    };
    const RecordingMotionOptions motion{m_take->options.followMouse, m_take->options.autoZoom,
                                        m_take->options.recordsPointer};
    // With mouse following, automatic zoom and pointer recording all off, no motion state is made,
    // and the take leaves no sidecar.
    if (motion.any()) {
        // A fresh state per take: a cancelled one stays cancelled for good.
        m_take->motionState = std::make_shared<RecordingMotionCaptureState>();
        request.motionState = m_take->motionState;
    }
    try {
        if (!m_take->prepare)
            throw RecordingException(RecordingError::targetGone());
        m_take->capture = m_take->prepare(request);
        if (!m_take->capture)
            throw RecordingException(RecordingError::targetGone());
        // stop() may have been handled while the preparer ran, and the same holds for start()
        // below. In this phase it only sets the flag, so both places must look at it.
        if (m_take->cancelled)
            throw RecordingCancelledException();
        if (m_take->motionState) {
            // Remembered now for the track that finishRecording() labels, telling the editor
            // whether the frames already contain a pointer.
            m_cursorHiddenInTake = !m_take->cursor;
            // Started before the stream: nothing is recorded until the
            // first frame is accepted and the video has a clock.
            if (m_services.makePointerSampler)
                m_take->pointer = m_services.makePointerSampler();
            // Without a pointer sampler the take goes on with a motion state but no sampler, and
            // finishRecording() then has no track to save.
            if (m_take->pointer) {
                m_take->motionSampler = std::make_unique<RecordingMotionSampler>(
                    m_take->motionState, motion, *m_take->pointer, m_services.clock);
                m_take->motionSampler->start();
            }
        }
        m_take->capture->start();
        if (m_take->cancelled)
            throw RecordingCancelledException();
    } catch (const RecordingCancelledException&) {
        abortStart(token, {}, true);
        return;
    } catch (...) {
        abortStart(token, std::current_exception(), false);
        return;
    }
    if (const std::optional<QString> degraded = m_take->capture->degradedMessage()) {
        m_avNotice = degraded;
        emit changed();
    }
    // The webcam starts only after the screen capture runs, so a failed screen start never leaves
    // a camera recording to undo on this path.
    if (m_take->webcamOutput) {
        try {
            m_services.camera->stopPreview();
            m_services.camera->startRecording(m_take->webcamOutput->temporaryPath(), m_take->options.av.cameraDeviceID);
            m_take->webcamRecording = true;
            if (const std::optional<QString> replaced = m_services.camera->replacementNotice()) {
                m_avNotice = replaced;
                emit changed();
            }
        } catch (...) {
            m_avNotice = cameraUnavailable(describe(std::current_exception()));
            // Dropping the output removes its staging folder at once and keeps later steps from
            // treating the take as one with a webcam.
            m_take->webcamOutput.reset();
            emit changed();
        }
    }
    // A listener may have moved the phase on during the signals above, so only a take that is
    // still starting becomes a recording one.
    if (m_phase == RecordingPhase::starting)
        setPhase(RecordingPhase::recording);
    setStatus(m_take->options.hideNotch ? QStringLiteral("Recording · notch hidden in video")
                                        : QStringLiteral("Recording · overlays included"));
    startTicker(token);
}

// Single exit for a take that has not reached recording. It ends sampler, webcam and capture
// before releasing the take, because the release deletes the folders they write into. It tolerates
// a take that is already gone, and afterwards lets a waiting shutdown be answered.
void RecordingSession::abortStart(const QUuid& token, std::exception_ptr error, bool cancelled)
{
    m_countdownTimer.stop();
    if (m_take && m_take->token == token) {
        cancelMotionSampler();
        if (m_take->webcamRecording && m_services.camera)
            m_services.camera->discard();
        m_take->webcamOutput.reset();
        if (m_take->capture) {
            try {
                m_take->capture->finish(true);
            } catch (...) {
            }
        }
        m_take.reset(); // the staged folders go with the outputs
    }
    m_countdown.reset();
    // A newer take owns the phase and texts by now, so only the old take's parts are cleaned up.
    if (m_generation != token) {
        answerShutdown();
        return;
    }
    if (cancelled) {
        // A cancelled start passes through stopping on its way to idle, so observers see starting,
        // stopping, idle; a cancelled countdown goes straight to idle.
        if (m_phase == RecordingPhase::starting)
            setPhase(RecordingPhase::stopping);
        if (m_phase == RecordingPhase::preparing || m_phase == RecordingPhase::countdown
            || m_phase == RecordingPhase::stopping)
            setPhase(RecordingPhase::idle);
        setStatus(cancelledText);
    } else {
        const RecordingFailure failure = RecordingFailure::classify(error, screenAccessAllowed());
        // A failure that points to the system settings means access was not really there, so the
        // stored answer is corrected as well.
        if (failure.needsSettings && m_services.recordCaptureAccess)
            m_services.recordCaptureAccess(false);
        report(failure, couldNotStartText);
    }
    answerShutdown();
}

void RecordingSession::startTicker(const QUuid& token)
{
    // Taken from the injected clock once the capture has started, so countdown and start-up time
    // are not counted.
    m_tickerStart = m_services.clock();
    m_ticker.disconnect(this);
    connect(&m_ticker, &QTimer::timeout, this, [this, token] { tick(token); });
    m_ticker.start(int(m_services.tickInterval.count()));
}

void RecordingSession::tick(const QUuid& token)
{
    // The ticker ends itself when the take is over or no longer recording, whichever path led
    // there.
    if (m_generation != token || m_phase != RecordingPhase::recording) {
        m_ticker.stop();
        return;
    }
    // The shown time never runs backwards. If the capture has reported 5.2 seconds and this clock
    // says 5.0, it stays at 5.2.
    m_elapsedSeconds = std::max(m_elapsedSeconds, m_services.clock() - m_tickerStart);
    emit changed();
    if (m_elapsedSeconds >= noFramesLimitSeconds && !m_hasFrames) {
        m_ticker.stop();
        // Set before stop() so that it survives: failFinishing() does not replace an earlier error
        // unless the staged file was kept.
        m_error = RecordingError::empty().errorDescription();
        emit changed();
        stop();
    }
}

void RecordingSession::onProgress(const QUuid& token, double seconds)
{
    if (m_generation != token
        || (m_phase != RecordingPhase::starting && m_phase != RecordingPhase::recording))
        return;
    // This flag also decides whether a failed finish tries to keep the staged file, so it is set
    // even when the reported time is not a usable number.
    m_hasFrames = true;
    // A NaN or infinite time would stick in the maximum or spoil the display, so it counts as a
    // frame but not as a time.
    if (std::isfinite(seconds))
        m_elapsedSeconds = std::max(m_elapsedSeconds, seconds);
    emit changed();
}

void RecordingSession::onCaptureFailure(const QUuid& token, const RecordingFailure& failure)
{
    if (m_generation != token
        || (m_phase != RecordingPhase::starting && m_phase != RecordingPhase::recording))
        return;
    // The cause is recorded first and the take then ends like a normal stop, saving what it can.
    // With the error still set, a successful save reads "Capture stopped early. Available video
    // was saved."
    m_error = failure.message;
    m_errorNeedsSettings = failure.needsSettings;
    emit changed();
    stop();
}

void RecordingSession::onNotice(const QUuid& token, const QString& notice)
{
    // A notice of a take that is over, or of an earlier one, is no news.
    if (!m_take || m_take->token != token || m_generation != token)
        return;
    m_avNotice = notice;
    emit changed();
}

// Drops the pointer motion of a take that will not be saved. Without a sampler to pass the cancel
// on, the shared state is cancelled directly, as the capture may still hold it. The sampler goes
// before the pointer because it keeps a reference to it.
void RecordingSession::cancelMotionSampler()
{
    if (!m_take)
        return;
    if (m_take->motionSampler)
        m_take->motionSampler->cancel();
    else if (m_take->motionState)
        m_take->motionState->cancel();
    m_take->motionSampler.reset();
    m_take->pointer.reset();
}

// Ends whatever is going on, by phase. Resting phases and a take already stopping ignore it, so
// repeated calls do no harm; before recording it cancels, and during recording it saves.
void RecordingSession::stop()
{
    switch (m_phase) {
    case RecordingPhase::idle:
    case RecordingPhase::ready:
    case RecordingPhase::failed:
    case RecordingPhase::stopping:
        return;
    case RecordingPhase::preparing:
        if (m_take)
            m_take->cancelled = true;
        // The preflight ends without publishing, and an open save panel
        // goes without answering.
        m_operationCancelled = true;
        closeSavePanel();
        if (m_phase == RecordingPhase::preparing || m_phase == RecordingPhase::countdown
            || m_phase == RecordingPhase::stopping)
            setPhase(RecordingPhase::idle);
        setStatus(cancelledText);
        // A begun take still has runStaging() queued, which sees the cancelled flag, cleans up and
        // answers the shutdown itself.
        if (!m_take)
            answerShutdown();
        return;
    case RecordingPhase::countdown:
    case RecordingPhase::starting: {
        const bool starting = m_phase == RecordingPhase::starting;
        setStatus(cancellingText);
        // Only a starting take moves to stopping here. A countdown keeps its phase until the
        // queued abortStart() turns it idle.
        if (starting)
            setPhase(RecordingPhase::stopping);
        if (!m_take) {
            // A phase set from outside, with no take behind it.
            setPhase(RecordingPhase::idle);
            setStatus(cancelledText);
            answerShutdown();
            return;
        }
        m_take->cancelled = true;
        cancelMotionSampler();
        // The countdown's wait ends at once, as a cancelled sleep does.
        if (m_countdownTimer.isActive()) {
            // A running timer means the countdown is waiting, so nothing else would look at the
            // flag and the abort is queued here. In the starting phase the timer is idle, and
            // startCapture() finds the flag at its own checks.
            m_countdownTimer.stop();
            const QUuid token = m_take->token;
            QMetaObject::invokeMethod(this, [this, token] { abortStart(token, {}, true); }, Qt::QueuedConnection);
        }
        return;
    }
    case RecordingPhase::recording:
        finishRecording();
        return;
    }
}

// Saves the running take in three stages: the pointer track is closed at once, the capture is
// finished in a later turn of the event loop, and the files are published on a worker whose answer
// goes to deliverFinished(). The take stays in m_take throughout, since its outputs own the
// staging folders.
void RecordingSession::finishRecording()
{
    if (m_phase == RecordingPhase::starting || m_phase == RecordingPhase::recording)
        setPhase(RecordingPhase::stopping);
    m_countdown.reset();
    m_ticker.stop();
    setStatus(QStringLiteral("Finishing original video…"));
    const QUuid token = m_generation;
    // With no capture or output there is nothing to save. The failure is queued, so stop() returns
    // before it is reported, as it does for a real take.
    if (!m_take || !m_take->capture || !m_take->output) {
        QMetaObject::invokeMethod(
            this,
            [this, token] {
                failFinishing(token, std::make_exception_ptr(RecordingException(RecordingError::empty())), false);
            },
            Qt::QueuedConnection);
        return;
    }
    m_take->finishing = true;
    if (m_take->motionSampler) {
        // Closed before the capture finishes, and the sampler is released before the pointer it
        // reads.
        m_take->track = m_take->motionSampler->finish();
        if (m_take->track)
            m_take->track->sourceCursorHidden = m_cursorHiddenInTake;
        m_take->motionSampler.reset();
    }
    m_take->pointer.reset();
    QMetaObject::invokeMethod(
        this,
        [this, token] {
            if (!m_take || m_take->token != token)
                return;
            try {
                // Must have returned before publishing, because the staged file may only be moved
                // to its name once its writer has closed it.
                m_take->capture->finish(false);
            } catch (...) {
                // A take whose writer failed at the end keeps what it wrote
                // when frames reached it: the staged file is the user's.
                const std::exception_ptr error = std::current_exception();
                if (m_take->webcamRecording && m_services.camera)
                    m_services.camera->discard();
                m_take->webcamRecording = false;
                // Without a single frame the staged file holds nothing worth keeping, so the plain
                // error is reported and the folder is removed with the take.
                if (m_hasFrames) {
                    if (const std::optional<QUrl> kept = m_take->output->keepStagedTake()) {
                        failFinishing(token, std::make_exception_ptr(RecordingException(RecordingError::kept(*kept))),
                                      true);
                        return;
                    }
                }
                failFinishing(token, error, false);
                return;
            }
            m_take->capture.reset();
            if (!m_publisher) {
                m_publisher = std::make_unique<SerialWorker>();
                m_publisher->setObjectName(QStringLiteral("app.pierlane.recorder.publish"));
                m_publisher->begin();
            }
            // Plain pointers into the take are enough here: the take is released after this job
            // has delivered, and the destructor ends the publisher before the take's files go.
            RecordingOutputFile* output = m_take->output.get();
            RecordingOutputFile* webcamOutput = m_take->webcamRecording ? m_take->webcamOutput.get() : nullptr;
            RecordingCameraCapture* camera = m_services.camera;
            // Moved out of the take so that the worker has the track to itself.
            std::optional<RecordingMotionTrack> track = std::exchange(m_take->track, std::nullopt);
            // Off the main thread: the webcam file's end, then the video's
            // publishing, the webcam file's beside it and the pointer-motion
            // sidecar's.
            m_publisher->submit(
                [output, webcamOutput, camera, track = std::move(track)]() {
                    Finished finished;
                    bool webcamFinished = false;
                    if (webcamOutput && camera) {
                        try {
                            // The webcam file has to be closed before it can be published. A
                            // failure here is kept as a notice and the video is published all the
                            // same.
                            camera->finish();
                            webcamFinished = true;
                        } catch (...) {
                            finished.webcamNotice = cameraUnavailable(describe(std::current_exception()));
                        }
                    }
                    try {
                        finished.video = output->publish();
                    } catch (...) {
                        finished.videoError = std::current_exception();
                        // The webcam file and the sidecar take their names from the published
                        // video, so without it neither can be placed.
                        return finished;
                    }
                    if (webcamFinished) {
                        // Named after the video's final name, not the chosen one, so the pair
                        // still matches when the video had to take a numbered variant.
                        const QFileInfo video(finished.video->toLocalFile());
                        const QString base = video.absolutePath() + QLatin1Char('/')
                                             + NoReplacePublish::withoutPathExtension(video.fileName())
                                             + QStringLiteral("-webcam.mp4");
                        try {
                            finished.webcam =
                                QUrl::fromLocalFile(NoReplacePublish::publish(webcamOutput->temporaryPath(), base));
                        } catch (...) {
                            finished.webcamNotice = cameraUnavailable(describe(std::current_exception()));
                        }
                    }
                    if (track) {
                        try {
                            // Comes last and reports only into sidecarError: a refused sidecar
                            // does not undo a published video.
                            track->save(*finished.video);
                        } catch (...) {
                            finished.sidecarError = describeSidecarFailure(
                                std::current_exception(),
                                RecordingMotionTrack::sidecarPath(finished.video->toLocalFile()));
                        }
                    }
                    return finished;
                },
                [this, token](Finished finished) { deliverFinished(token, std::move(finished)); });
        },
        Qt::QueuedConnection);
}

void RecordingSession::deliverFinished(const QUuid& token, Finished finished)
{
    if (!m_take || m_take->token != token)
        return;
    // The publishing job has dealt with the webcam recording, so the cleanup must not discard it
    // through this flag.
    m_take->webcamRecording = false;
    if (finished.webcamNotice) {
        m_avNotice = finished.webcamNotice;
        emit changed();
    }
    if (!finished.video) {
        if (m_services.camera && m_take->webcamOutput)
            m_services.camera->discard();
        // The video could not get its name but may be intact in the staging folder. Keeping it
        // stops the take's release from deleting it, and the error carries its location.
        if (const std::optional<QUrl> kept = m_take->output->keepStagedTake()) {
            failFinishing(token, std::make_exception_ptr(RecordingException(RecordingError::kept(*kept))), true);
            return;
        }
        failFinishing(token, finished.videoError, false);
        return;
    }
    if (m_generation == token) {
        if (finished.webcam)
            m_webcamURL = finished.webcam;
        // The video is saved all the same; the error line says what is
        // missing and the status then reads as an early stop.
        if (finished.sidecarError)
            m_error = QStringLiteral("Original saved. Pointer motion could not be saved: ") + *finished.sidecarError;
        m_originalURL = finished.video;
        if (m_phase == RecordingPhase::stopping)
            setPhase(RecordingPhase::ready);
        // The error may come from the capture, the missing-frames limit or the sidecar above; each
        // of them selects the early-stop text although the phase is ready.
        setStatus(m_error ? QStringLiteral("Capture stopped early. Available video was saved.")
                          : QStringLiteral("Original saved. Preview and export a trimmed copy."));
    }
    cleanUpTake();
}

void RecordingSession::failFinishing(const QUuid& token, std::exception_ptr error, bool kept)
{
    if (m_take && m_take->webcamRecording && m_services.camera)
        m_services.camera->discard();
    if (m_generation == token) {
        const RecordingFailure failure = RecordingFailure::classify(error, screenAccessAllowed());
        // The first error names the cause, and a failure while finishing is often only its result,
        // so the first one stays. A kept file is the exception, because the user has to learn
        // where it is.
        if (!m_error || kept) {
            m_error = failure.message;
            m_errorNeedsSettings = failure.needsSettings;
        }
        if (isBusy(m_phase))
            setPhase(RecordingPhase::failed);
        setStatus(couldNotSaveText);
    }
    cleanUpTake();
}

// The order matters: answerShutdown() does nothing while a take is held. Releasing it also removes
// the staging folders that were not kept.
void RecordingSession::cleanUpTake()
{
    m_take.reset();
    answerShutdown();
}

void RecordingSession::discard()
{
    // Outside recording there is no finished footage to throw away, so an ordinary stop does the
    // same job.
    if (m_phase != RecordingPhase::recording) {
        stop();
        return;
    }
    // Moved first so that ticks, progress and capture failures still queued for this take are
    // ignored from here on.
    setPhase(RecordingPhase::stopping);
    m_countdown.reset();
    m_ticker.stop();
    cancelMotionSampler();
    setStatus(QStringLiteral("Discarding recording…"));
    const QUuid token = m_generation;
    if (m_take && m_take->webcamRecording && m_services.camera) {
        m_services.camera->discard();
        m_take->webcamRecording = false;
    }
    QMetaObject::invokeMethod(
        this,
        [this, token] {
            if (m_take && m_take->token == token && m_take->capture) {
                try {
                    m_take->capture->finish(true);
                } catch (...) {
                }
                m_take->capture.reset();
            }
            if (m_generation == token) {
                // An error raised during the take no longer matters once it is thrown away on
                // purpose, so the session returns to idle with a clean line and zero elapsed time.
                m_error.reset();
                m_errorNeedsSettings = false;
                m_elapsedSeconds = 0;
                if (m_phase == RecordingPhase::preparing || m_phase == RecordingPhase::countdown
                    || m_phase == RecordingPhase::stopping)
                    setPhase(RecordingPhase::idle);
                setStatus(QStringLiteral("Recording discarded."));
            }
            cleanUpTake();
        },
        Qt::QueuedConnection);
}

void RecordingSession::systemWillSleep()
{
    if (!isBusy(m_phase))
        return;
    // A recording is saved, not discarded. The status is set after stop() to replace the text it
    // left, and the later result of the save replaces it in turn.
    stop();
    setStatus(QStringLiteral("Stopped for sleep. Recording will not resume automatically."));
}

// Ends any take and then tells each caller whether the application may quit. Further calls while
// one is running only add their callback, and all of them get the same answer.
void RecordingSession::shutdown(std::function<void(bool)> done)
{
    const bool began = !m_shuttingDown;
    m_shuttingDown = true;
    // Published: the record controls turn off and the floating ones go.
    if (began)
        emit changed();
    if (done)
        m_shutdownWaiters.append(std::move(done));
    if (m_shutdownInFlight)
        return;
    m_shutdownInFlight = true;
    // A running refresh of the source list publishes nothing more.
    if (!m_sourceTask.isNull())
        m_sourceTaskCancelled = true;
    // Noted before stop() changes the phase, because the final answer depends on whether something
    // was running when the quit was asked for.
    m_shutdownWasBusy = isBusy(m_phase);
    if (m_take) {
        // The take ends as stop() leads it; its end answers.
        stop();
        return;
    }
    if (m_shutdownHangs)
        return;
    // Without a take there is nothing to wait for, but the answer still comes in a later turn, as
    // it does with one.
    QMetaObject::invokeMethod(this, &RecordingSession::finishShutdown, Qt::QueuedConnection);
}

void RecordingSession::finishShutdown()
{
    // A phase set from outside: the take behind it saves or fails as told.
    if (isBusy(m_phase))
        setPhase(m_takeSaves ? RecordingPhase::ready : RecordingPhase::failed);
    answerShutdown();
}

// Called wherever a take or request may have ended. It does nothing unless a shutdown is waiting,
// the take is released and the phase is at rest, so extra calls are harmless.
void RecordingSession::answerShutdown()
{
    if (!m_shutdownInFlight || m_take || isBusy(m_phase))
        return;
    m_ticker.stop();
    // Only work that was running and then failed holds up the quit, so the user can see the error.
    // Recording that ends in ready answers true, and so does a session that had already failed
    // before the quit was asked for.
    const bool mayQuit = !(m_shutdownWasBusy && m_phase == RecordingPhase::failed);
    m_shutdownInFlight = false;
    // The list is emptied before the callbacks run, so each is called once and one that asks for a
    // shutdown again starts a new list.
    const QList<std::function<void(bool)>> waiters = std::exchange(m_shutdownWaiters, {});
    // Answered through the event loop, never inside the caller's call.
    QMetaObject::invokeMethod(
        this,
        [waiters, mayQuit] {
            for (const std::function<void(bool)>& done : waiters)
                done(mayQuit);
        },
        Qt::QueuedConnection);
}

// Makes the session usable again after a quit was called off. Callbacks still waiting are dropped
// unanswered, and a busy session ignores the call, so its shutdown stays in force.
void RecordingSession::resumeAfterCancelledTermination()
{
    if (isBusy(m_phase))
        return;
    const bool wasShuttingDown = m_shuttingDown;
    m_shuttingDown = false;
    m_shutdownInFlight = false;
    m_shutdownWaiters.clear();
    if (wasShuttingDown)
        emit changed();
}

// Puts the session in a phase with no take behind it, which is why stop() and finishShutdown()
// have branches for a busy phase without one.
void RecordingSession::setStateForTesting(RecordingPhase phase, std::optional<QString> error)
{
    m_error = std::move(error);
    setPhase(phase);
    emit changed();
}

void RecordingSession::setCountdownForTesting(std::optional<int> countdown)
{
    m_countdown = countdown;
    emit changed();
}

void RecordingSession::setElapsedSecondsForTesting(double seconds)
{
    m_elapsedSeconds = seconds;
    emit changed();
}

void RecordingSession::setHidesOverlaysForTakeForTesting(bool hides)
{
    m_hidesOverlaysForTake = hides;
    emit changed();
}

void RecordingSession::setSourcesForTesting(QList<RecordingSource> sources, bool loading)
{
    m_sources = std::move(sources);
    m_loadingSources = loading;
    emit changed();
}

// Sets the phase without checking that the step is allowed; callers guard that with their own
// phase tests. It emits phaseChanged but not changed(), so whoever alters other fields has to
// announce them separately.
void RecordingSession::setPhase(RecordingPhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

} // namespace pierlane
