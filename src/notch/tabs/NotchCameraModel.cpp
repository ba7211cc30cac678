/*
 * Runs a camera mirror as a state machine in NotchCameraModel, while NotchCameraCapture opens and
 * closes the device on a serial worker. start() draws one id that serves as gate, permission
 * request and capture token, so late answers to an ended attempt are dropped. Control goes from
 * start() through an optional permission prompt to beginCapture(), the worker job and completed(),
 * which goes live and starts a timer that polls for failures. stop() ends in Phase::off, so
 * callers wanting failed or blocked set that phase afterwards. The worker's token, operation and
 * stream are guarded by m_lock, the image by a separate frame lock.
 */
#include "notch/tabs/NotchCameraModel.h"

#include "foundation/SerialWorker.h"
#include "platform/AppNotifications.h"
#include "platform/CaptureDevices.h"
#include "platform/SessionState.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMutexLocker>

namespace pierlane {

namespace {

const QString startingDetail = QStringLiteral("Starting camera…");
const QString liveDetail = QStringLiteral("Live mirror · not recording");
const QString requestingDetail = QStringLiteral("Allow camera access in the system prompt.");
const QString restrictedDetail = QStringLiteral("Camera access is restricted on this computer.");
const QString deniedDetail = QStringLiteral(
    "PierLane could not open a camera. Connect one, or check that your user may use the video devices.");
const QString notConfiguredDetail = QStringLiteral("Camera permission is not configured in this build.");
const QString removedDetail = QStringLiteral("Camera access was removed.");
const QString interruptedDetail = QStringLiteral("Camera interrupted. Close other camera apps and try again.");
const QString sleepDetail = QStringLiteral("Camera off. Start it again when you're ready.");
const QString presentationDetail = QStringLiteral("Camera off for presentation privacy.");

// A device node this user may open for capture (read and write, as the
// pipeline opens it).
bool deviceOpens(const QString& device)
{
    // A path that does not exist passes, so a camera that was unplugged is not taken for one the
    // user may not open.
    const QFileInfo info(device);
    return !info.exists() || (info.isReadable() && info.isWritable());
}

} // namespace

QString message(NotchCameraError error)
{
    switch (error) {
    case NotchCameraError::unavailable: return QStringLiteral("No camera found. Connect one and try again.");
    case NotchCameraError::input: return QStringLiteral("Camera unavailable. Close other camera apps and try again.");
    case NotchCameraError::stopped: return QStringLiteral("Camera could not start. Check its connection and try again.");
    case NotchCameraError::denied: return deniedDetail;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new error lacks its text.
    return {};
}

// ---- The worker ----

NotchCameraCapture::NotchCameraCapture(CameraCapture& camera, CaptureDevices& devices)
    : m_camera(camera)
    , m_devices(devices)
    , m_queue(std::make_unique<SerialWorker>())
    , m_frameLock(std::make_shared<QMutex>())
    , m_frame(std::make_shared<QImage>())
{
}

NotchCameraCapture::~NotchCameraCapture()
{
    {
        QMutexLocker locker(&m_lock);
        // With the token gone, a job that is still running fails its next accepts() check and
        // gives up early.
        m_token.reset();
    }
    // Waits for the running job and drops the queued ones (a queued
    // clean-up among them), so the camera is closed here, before the frame
    // sink could reach a worker that is going away.
    m_queue.reset();
    cleanUp();
}

std::optional<QUuid> NotchCameraCapture::operation() const
{
    QMutexLocker locker(&m_lock);
    return m_operation;
}

bool NotchCameraCapture::accepts(const QUuid& token) const
{
    QMutexLocker locker(&m_lock);
    // An empty token equals no id, so after stop() every job is refused until the next start().
    return m_token == token;
}

void NotchCameraCapture::start(const QUuid& token, Completion completion)
{
    {
        QMutexLocker locker(&m_lock);
        // The token is replaced before the job is queued, so an earlier job that is still running
        // sees that it has been superseded.
        m_token = token;
    }
    const QUuid generation = m_queue->begin();
    m_queue->submit(
        generation,
        [this, token]() -> std::optional<NotchCameraResult> {
            if (!accepts(token))
                return std::nullopt;
            {
                QMutexLocker locker(&m_lock);
                m_operation = token;
            }
            // Closes whatever was opened before reporting. The token is checked again afterwards
            // because stop() may have come in meanwhile, in which case nothing is reported.
            auto fail = [this, token](NotchCameraFailure failure) -> std::optional<NotchCameraResult> {
                cleanUp();
                if (!accepts(token))
                    return std::nullopt;
                return NotchCameraResult(std::move(failure));
            };
            // Listing the cameras opens and queries each device: here, off
            // the main thread.
            const QList<CaptureDevice> cameras = m_devices.cameras();
            if (cameras.isEmpty())
                return fail({NotchCameraError::unavailable, {}, {}});
            const CaptureDevice device = cameras.first();
            if (!deviceOpens(device.id))
                return fail({NotchCameraError::denied, device.id, {}});
            if (!accepts(token)) {
                cleanUp();
                return std::nullopt;
            }
            // The sink holds only weak references to the lock and the image, so it does not keep
            // them alive and drops a frame that arrives once they are gone. Each frame overwrites
            // the last, and a slow reader skips frames instead of queueing them. The queued call
            // makes frameReady run in the thread this object belongs to.
            std::weak_ptr<QMutex> frameLock = m_frameLock;
            std::weak_ptr<QImage> frame = m_frame;
            QString failure;
            CameraCapture::Request request;
            request.size = previewSize;
            std::unique_ptr<CameraStream> stream = m_camera.open(
                device.id, request,
                [frameLock, frame, this](const CameraFrame& delivered) {
                    const std::shared_ptr<QMutex> lock = frameLock.lock();
                    const std::shared_ptr<QImage> target = frame.lock();
                    if (!lock || !target)
                        return;
                    {
                        QMutexLocker locker(lock.get());
                        *target = delivered.image;
                    }
                    // The stream stops (and this sink returns) before the
                    // worker goes away.
                    QMetaObject::invokeMethod(this, &NotchCameraCapture::frameReady, Qt::QueuedConnection);
                },
                &failure);
            if (!stream)
                return fail({NotchCameraError::input, device.id, failure});
            // Read while the stream is still a local variable, since the move below empties it. It
            // catches a pipeline that opened but had already failed.
            const QString ended = stream->failure();
            {
                // The stream is stored before the token check so that cleanUp() can find and close
                // it if stop() arrived while the device was opening.
                QMutexLocker locker(&m_lock);
                m_stream = std::move(stream);
            }
            if (!accepts(token)) {
                cleanUp();
                return std::nullopt;
            }
            if (!ended.isEmpty())
                return fail({NotchCameraError::stopped, device.id, ended});
            // A device without a name is reported by its id, so a successful result still has
            // something to show.
            return NotchCameraResult(device.name.isEmpty() ? device.id : device.name);
        },
        [this, token, completion = std::move(completion)](std::optional<NotchCameraResult> result) {
            // A second token check, for a stop() that came between the end of the job and the
            // delivery of its result.
            if (result && accepts(token))
                completion(token, std::move(*result));
        });
}

void NotchCameraCapture::stop()
{
    // Only a stop() that actually takes back a token queues a clean-up, so repeated calls add no
    // work. Closing goes through the worker queue, behind a job that may still be opening the
    // device.
    bool had = false;
    {
        QMutexLocker locker(&m_lock);
        had = m_token.has_value();
        m_token.reset();
    }
    if (had && m_queue)
        m_queue->run([this] { cleanUp(); });
}

// Can be called repeatedly: moving the stream out leaves m_stream null, so a later call has
// nothing to stop. The stream is stopped outside m_lock, so accepts() and operation() in other
// threads need not wait for the device. The image is cleared only after the stream has stopped,
// otherwise a last frame could fill it again. The operation id goes last and so stays readable
// until the closing is done.
void NotchCameraCapture::cleanUp()
{
    std::unique_ptr<CameraStream> stream;
    {
        QMutexLocker locker(&m_lock);
        stream = std::move(m_stream);
    }
    if (stream)
        stream->stop();
    stream.reset();
    {
        QMutexLocker locker(m_frameLock.get());
        *m_frame = QImage();
    }
    QMutexLocker locker(&m_lock);
    m_operation.reset();
}

QString NotchCameraCapture::failure() const
{
    // The stream is handed over and taken back under the lock.
    QMutexLocker locker(&m_lock);
    // Empty when nothing is running. Holding the lock during the call keeps cleanUp() from taking
    // the stream away and destroying it halfway.
    return m_operation && m_stream ? m_stream->failure() : QString();
}

QImage NotchCameraCapture::latestFrame() const
{
    QMutexLocker locker(m_frameLock.get());
    // QImage shares its data implicitly, so this copy is cheap and stays unchanged when the sink
    // assigns the next frame.
    return *m_frame;
}

// ---- The model ----

NotchCameraModel::NotchCameraModel(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &NotchCameraModel::watchPipeline);
    if (m_environment.session) {
        const SessionConditions& now = m_environment.session->conditions();
        // Taken over without stopping anything, so that sessionConditions() reacts to changes
        // only. A model created while the session is locked sees its first lock after an unlock.
        m_sleeping = now.sleeping || now.displayAsleep || !now.sessionActive;
        m_locked = now.locked;
        connect(m_environment.session, &SessionState::conditionsChanged, this,
                &NotchCameraModel::sessionConditions);
        connect(m_environment.session, &SessionState::willSleep, this, [this] { stop(sleepDetail); });
    }
    if (m_environment.notifications) {
        connect(m_environment.notifications, &AppNotifications::posted, this, [this](const QString& name) {
            if (name == NotificationName::permissionsChanged)
                refreshPermission();
        });
    }
    // Permission may have been changed in another application, so it is read again whenever this
    // one becomes active.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refreshPermission();
        });
    }
    if (presenting())
        stop(presentationDetail);
}

NotchCameraModel::~NotchCameraModel()
{
    m_permissionRequest.reset();
    // Only a capture this model asked for and has not yet stopped needs stopping.
    if (m_captureRequested && m_capture)
        m_capture->stop();
}

bool NotchCameraModel::presenting() const
{
    return m_environment.presentationMode && m_environment.presentationMode();
}

NotchCameraModel::Status NotchCameraModel::readStatus() const
{
    if (m_environment.authorizationStatus)
        return m_environment.authorizationStatus();
    // Without a status hook, the answer rests on the device of the last failed attempt. Before
    // such a failure there is nothing to test and the camera counts as authorized.
    return m_lastDevice.isEmpty() || deviceOpens(m_lastDevice) ? Status::authorized : Status::denied;
}

bool NotchCameraModel::permissionBlocked() const
{
    return m_permissionStatus == Status::denied || m_permissionStatus == Status::restricted;
}

QString NotchCameraModel::startLabel() const
{
    // A failure takes precedence over the permission state, so the button offers a retry even when
    // permission is still undetermined.
    if (m_phase == Phase::failed)
        return QStringLiteral("Try Again");
    if (m_permissionStatus == Status::notDetermined)
        return QStringLiteral("Allow Camera…");
    return QStringLiteral("Start Camera");
}

void NotchCameraModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    // The poll timer belongs to the live phase alone, so each way out of it ends the polling here.
    if (phase != Phase::live)
        m_watch.stop();
    emit changed();
}

void NotchCameraModel::setDetail(const QString& detail)
{
    if (detail == m_detail)
        return;
    m_detail = detail;
    emit changed();
}

// The ids are cleared before anything is emitted, so permission answers and capture results still
// on their way fail their checks. The capture object is kept for the next start. The detail is set
// last and survives a phase the caller sets afterwards: stop(removedDetail) followed by
// setPhase(Phase::blocked) ends as blocked with the removal text.
void NotchCameraModel::stop(const QString& detail)
{
    m_gate.reset();
    m_permissionRequest.reset();
    if (m_captureRequested) {
        m_captureRequested = false;
        if (m_capture)
            m_capture->stop();
    }
    m_watch.stop();
    setPhase(Phase::off);
    if (m_cameraName) {
        m_cameraName.reset();
        emit changed();
    }
    setDetail(detail);
}

void NotchCameraModel::setVisible(bool visible, bool preview)
{
    // A preview counts as not visible even when visible is true, which is what keeps start() and
    // refreshPermission() from acting in it.
    if (!visible || preview) {
        m_preview = preview;
        m_visible = false;
        stop(offDetail);
        return;
    }
    if (m_visible && !m_preview)
        return;
    if (m_preview)
        stop(offDetail);
    m_preview = false;
    m_visible = true;
    refreshPermission();
}

void NotchCameraModel::refreshPermission()
{
    if (!m_visible || m_preview)
        return;
    const Status status = readStatus();
    if (status != m_permissionStatus) {
        m_permissionStatus = status;
        emit changed();
    }
    // A running or starting capture continues while access holds. If access is lost, it is stopped
    // and the phase ends as blocked.
    if (m_phase == Phase::live || m_phase == Phase::starting) {
        if (status == Status::authorized)
            return;
        stop(removedDetail);
        setPhase(Phase::blocked);
        return;
    }
    // The pending prompt will settle the phase and the detail itself.
    if (m_phase == Phase::requesting)
        return;
    if (permissionBlocked()) {
        setDetail(status == Status::restricted ? restrictedDetail : deniedDetail);
        return;
    }
    // A failed phase is left out on purpose of this condition, so its error text stays until the
    // next start or stop.
    if (m_phase == Phase::blocked || m_phase == Phase::off) {
        setPhase(Phase::off);
        setDetail(readyDetail);
    }
}

void NotchCameraModel::start()
{
    // The gate stays set from here until stop() or block() clears it, so a second start() while
    // requesting, starting or live does nothing.
    if (!m_visible || m_preview || presenting() || m_gate)
        return;
    const QUuid request = QUuid::createUuid();
    m_gate = request;
    if (m_environment.hasUsageDescription && !m_environment.hasUsageDescription()) {
        if (gateAccepts(request)) {
            stop(notConfiguredDetail);
            setPhase(Phase::failed);
        }
        return;
    }
    const Status status = readStatus();
    if (status != m_permissionStatus) {
        m_permissionStatus = status;
        emit changed();
    }
    switch (status) {
    case Status::notDetermined: {
        setPhase(Phase::requesting);
        setDetail(requestingDetail);
        m_permissionRequest = request;
        QPointer<NotchCameraModel> self(this);
        // The answer can come late, twice or after the model is gone, so the pointer is tested
        // first and then both ids. The request id is cleared on acceptance, which makes a second
        // answer fail the comparison.
        auto answered = [self, request](bool granted) {
            if (!self || self->m_permissionRequest != request || !self->gateAccepts(request))
                return;
            if (!self->m_visible || self->presenting()) {
                self->stop(offDetail);
                return;
            }
            self->m_permissionRequest.reset();
            if (granted) {
                self->m_permissionStatus = Status::authorized;
                self->beginCapture(request);
            } else {
                self->block(request);
            }
        };
        // Without a prompt hook, access is taken as granted and capture begins within this call.
        if (m_environment.requestAccess)
            m_environment.requestAccess(answered);
        else
            answered(true);
        return;
    }
    case Status::authorized: beginCapture(request); return;
    default: block(request); return;
    }
}

void NotchCameraModel::block(const QUuid& request)
{
    if (!gateAccepts(request))
        return;
    // Opening the gate lets the user call start() again from the blocked phase.
    m_gate.reset();
    m_permissionStatus = readStatus();
    setPhase(Phase::blocked);
    setDetail(m_permissionStatus == Status::restricted ? restrictedDetail : deniedDetail);
    // Sent even if phase and detail stayed the same, because the permission status may have
    // changed.
    emit changed();
}

NotchCameraCapturing& NotchCameraModel::captureSource()
{
    if (!m_capture) {
        if (m_environment.captureFactory)
            m_capture = m_environment.captureFactory();
        if (!m_capture) {
            // No camera stack at all: a worker whose every start finds no camera.
            struct NoCamera final : NotchCameraCapturing {
                std::optional<QUuid> operation() const override { return std::nullopt; }
                void start(const QUuid& token, Completion completion) override
                {
                    // Queued so that the completion runs after start() has returned. It carries
                    // the caller's token, so the model's gate rejects it if stop() came first.
                    QMetaObject::invokeMethod(
                        this,
                        [token, completion = std::move(completion)] {
                            completion(token, NotchCameraFailure{NotchCameraError::unavailable, {}, {}});
                        },
                        Qt::QueuedConnection);
                }
                void stop() override {}
                QString failure() const override { return {}; }
                QImage latestFrame() const override { return {}; }
            };
            m_capture = std::make_unique<NoCamera>();
        }
    }
    return *m_capture;
}

void NotchCameraModel::beginCapture(const QUuid& request)
{
    // State is tested again because a permission prompt may have been open for a while before this
    // call.
    if (!gateAccepts(request) || !m_visible || presenting()) {
        stop(offDetail);
        return;
    }
    NotchCameraCapturing& capture = captureSource();
    m_captureRequested = true;
    setPhase(Phase::starting);
    setDetail(startingDetail);
    QPointer<NotchCameraModel> self(this);
    // The request id doubles as the capture token, which lets completed() and watchPipeline()
    // compare it with the gate.
    capture.start(request, [self](const QUuid& token, NotchCameraResult result) {
        if (self)
            self->completed(token, std::move(result));
    });
}

void NotchCameraModel::completed(const QUuid& request, NotchCameraResult result)
{
    if (!gateAccepts(request))
        return;
    // Stored before the status check below, because readStatus() without a hook tests exactly this
    // device.
    if (const auto* failure = std::get_if<NotchCameraFailure>(&result); failure && !failure->device.isEmpty())
        m_lastDevice = failure->device;
    // Presentation mode and permission are read through hooks and may have changed while the
    // camera was opening, so a successful result can still be turned down here.
    if (!m_visible || presenting() || readStatus() != Status::authorized) {
        stop(offDetail);
        return;
    }
    if (const auto* failure = std::get_if<NotchCameraFailure>(&result)) {
        stop(message(failure->error));
        setPhase(Phase::failed);
        return;
    }
    // The failure case has returned above, so the variant holds the name here.
    m_cameraName = std::get<QString>(result);
    setPhase(Phase::live);
    setDetail(liveDetail);
    m_watch.start();
    emit changed();
}

void NotchCameraModel::watchPipeline()
{
    if (!m_capture || m_phase != Phase::live)
        return;
    // The failure counts only if the running operation is the one the gate admits. With the
    // timer's 1000 ms interval, a pipeline that breaks is noticed about a second later at most
    // while the event loop is free.
    const std::optional<QUuid> operation = m_capture->operation();
    if (!operation || !gateAccepts(*operation) || m_capture->failure().isEmpty())
        return;
    stop(interruptedDetail);
    setPhase(Phase::failed);
}

void NotchCameraModel::sessionConditions(const SessionConditions& conditions)
{
    const bool sleeping = conditions.sleeping || conditions.displayAsleep || !conditions.sessionActive;
    const bool locked = conditions.locked;
    // Only the step from false to true stops the camera, and a wake or unlock does not start it
    // again. If sleep and lock arrive in one call, sleepDetail wins; if the lock follows in a
    // later call, the detail becomes offDetail.
    const bool fellAsleep = sleeping && !m_sleeping;
    const bool becameLocked = locked && !m_locked;
    m_sleeping = sleeping;
    m_locked = locked;
    if (fellAsleep)
        stop(sleepDetail);
    else if (becameLocked)
        stop(offDetail);
}

void NotchCameraModel::presentationModeChanged(bool on)
{
    // Leaving presentation mode does nothing here: the camera stays off until start() is called.
    if (on)
        stop(presentationDetail);
}

} // namespace pierlane
