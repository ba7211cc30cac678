#include "platform/ScreenCapturePermission.h"

#include "foundation/SerialWorker.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

#include <QPointer>

#include <limits>
#include <utility>

namespace pierlane {

ScreenCaptureResult ScreenCaptureResult::classify(const ScreenCaptureError& error, bool preflight)
{
    if (error.isUserDeclined())
        return {false, ScreenCapturePermission::declinedText};
    if (preflight)
        return {true, ScreenCapturePermission::serviceFailedText};
    return {false, ScreenCapturePermission::notAvailableText};
}

ScreenCapturePermission::ScreenCapturePermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                                 std::shared_ptr<ScreenCapture> capture, QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_notifications(notifications)
    , m_worker(std::make_unique<SerialWorker>())
{
    // One generation for the worker's whole life: the revision decides which
    // answers count, and a superseded verification still has to end.
    m_worker->begin();
    SerialWorker* worker = m_worker.get();
    m_blockingPreflight = [capture] { return capture->preflight(); };
    m_preflight = [worker, capture](std::function<void(bool)> answer) {
        worker->submit([capture] { return capture->preflight(); }, std::move(answer));
    };
    m_verifier = [worker, capture](std::function<void(std::optional<ScreenCaptureError>)> done) {
        worker->submit(
            [capture]() -> std::optional<ScreenCaptureError> {
                ScreenCaptureError error;
                if (capture->grabRootPixel(&error))
                    return std::nullopt;
                return error;
            },
            std::move(done));
    };
}

ScreenCapturePermission::ScreenCapturePermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                                 Preflight preflight, Verifier verifier, QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_notifications(notifications)
    , m_preflight(std::move(preflight))
    , m_verifier(std::move(verifier))
{
}

ScreenCapturePermission::~ScreenCapturePermission() = default;

void ScreenCapturePermission::refresh()
{
    if (m_hasCheck || m_checking)
        return;
    const qint64 revision = m_revision;
    m_hasCheck = true;
    QPointer<ScreenCapturePermission> self(this);
    m_preflight([self, revision](bool preflight) {
        if (!self || self->m_revision != revision)
            return;
        self->takePreflight(preflight);
    });
}

std::optional<ScreenCapturePermission::QuietRead> ScreenCapturePermission::beginQuietRead()
{
    if (!m_blockingPreflight || m_checking)
        return std::nullopt;
    return QuietRead{m_blockingPreflight, m_revision};
}

void ScreenCapturePermission::finishQuietRead(qint64 revision, bool preflight)
{
    if (revision != m_revision || m_checking)
        return;
    if (preflight)
        setAllowed(true);
    else if (!m_verifiedInProcess)
        setAllowed(false);
}

void ScreenCapturePermission::takePreflight(bool preflight)
{
    if (preflight)
        setAllowed(true);
    else if (!m_verifiedInProcess)
        setAllowed(false);
    m_hasCheck = false;
}

void ScreenCapturePermission::verify()
{
    if (m_checking)
        return;
    supersede();
    setChecking(true);
    // Focus goes back to the window that asked once the check has ended.
    auto session =
        std::make_shared<PermissionFocusSession>(m_handoff, m_notifications, PermissionFocusSession::focusWindow());
    const qint64 revision = m_revision;
    m_hasCheck = true;
    QPointer<ScreenCapturePermission> self(this);
    m_verifier([self, revision, session](std::optional<ScreenCaptureError> error) {
        if (!self || self->m_revision != revision) {
            session->finish();
            return;
        }
        if (!error) {
            self->m_verifiedInProcess = true;
            self->setAllowed(true);
            self->setDetail(verifiedText);
            self->setChecking(false);
            self->m_hasCheck = false;
            session->finish();
            return;
        }
        self->m_preflight([self, revision, session, error = *error](bool preflight) {
            if (self && self->m_revision == revision) {
                const ScreenCaptureResult result =
                    ScreenCaptureResult::classify(error, preflight || self->m_verifiedInProcess);
                if (!result.allowed)
                    self->m_verifiedInProcess = false;
                self->setAllowed(result.allowed);
                self->setDetail(result.message);
                self->setChecking(false);
                self->m_hasCheck = false;
            }
            session->finish();
        });
    });
}

void ScreenCapturePermission::ensureAccess(std::function<void(ScreenCaptureResult)> done)
{
    QPointer<ScreenCapturePermission> self(this);
    m_preflight([self, done = std::move(done)](bool preflight) mutable {
        if (!self)
            return;
        if (preflight || self->m_verifiedInProcess) {
            self->setAllowed(true);
            done({true, {}});
            return;
        }
        self->m_verifier([self, done = std::move(done)](std::optional<ScreenCaptureError> error) {
            if (!self)
                return;
            if (!error) {
                self->m_verifiedInProcess = true;
                self->setAllowed(true);
                self->setDetail(verifiedText);
                done({true, {}});
                return;
            }
            const QString message = error->isUserDeclined() ? declinedText : notAvailableText;
            self->setAllowed(false);
            self->setDetail(message);
            done({false, message});
        });
    });
}

void ScreenCapturePermission::recordCaptureAccess(bool granted)
{
    supersede();
    setChecking(false);
    m_verifiedInProcess = granted;
    setAllowed(granted);
    setDetail(granted ? verifiedText : declinedAfterCaptureText);
}

void ScreenCapturePermission::stop()
{
    supersede();
    setChecking(false);
}

void ScreenCapturePermission::openSettings()
{
    setDetail(settingsFailedText);
}

void ScreenCapturePermission::supersede()
{
    if (m_revision == std::numeric_limits<qint64>::max())
        qFatal("ScreenCapturePermission: revision overflow");
    ++m_revision;
    m_hasCheck = false;
}

void ScreenCapturePermission::setAllowed(bool allowed)
{
    if (m_allowed == allowed)
        return;
    m_allowed = allowed;
    emit allowedChanged(allowed);
}

void ScreenCapturePermission::setChecking(bool checking)
{
    m_checking = checking;
    emit checkingChanged(checking);
}

void ScreenCapturePermission::setDetail(const QString& detail)
{
    m_detail = detail;
    emit detailChanged(detail);
}

} // namespace pierlane
