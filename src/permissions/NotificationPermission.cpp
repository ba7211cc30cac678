/*
 * Keeps the current notification authorisation and runs the connect flow as a chain of
 * asynchronous answers: read the status, then either request and read again, or open the settings.
 * Each chain carries the revision number it started with, and its answers write to the model only
 * while that number is still current. The busy flag keeps a plain refresh from running beside
 * another operation, while connecting may overtake a refresh. Changes reach the views through the
 * setters, which signal only real changes.
 */
#include "permissions/NotificationPermission.h"

#include "foundation/SerialWorker.h"
#include "dock/model/OnboardingPermission.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

#include <QPointer>

namespace pierlane {

NotificationPermission::NotificationPermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                               std::shared_ptr<PermissionProvider> provider, QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_notifications(notifications)
{
    // One worker per model: a slow bus never holds up the main thread, and
    // the answers come back here in order.
    auto* worker = new SerialWorker(this);
    worker->begin();
    // The lambdas hold the provider by shared pointer, so it stays alive for work still queued on
    // the worker.
    m_read = [worker, provider](std::function<void(Status)> answer) {
        worker->submit([provider] { return provider->notifications(); }, std::move(answer));
    };
    m_request = [worker, provider](std::function<void(std::optional<QString>)> answer) {
        worker->submit(
            [provider]() -> std::optional<QString> {
                QString failure;
                // A refusal without a failure text counts as no failure here; the status read that
                // follows shows the outcome.
                if (provider->requestNotifications(&failure) || failure.isEmpty())
                    return std::nullopt;
                return failure;
            },
            std::move(answer));
    };
    m_openSettings = [handoff = &handoff] {
        return openPermissionSettings(OnboardingPermission::notifications, *handoff);
    };
}

NotificationPermission::NotificationPermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                               Read read, Request request, OpenSettings openSettings, QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_notifications(notifications)
    , m_read(std::move(read))
    , m_request(std::move(request))
    , m_openSettings(std::move(openSettings))
{
}

NotificationPermission::~NotificationPermission()
{
    ++m_revision;
}

void NotificationPermission::refresh()
{
    if (m_busy)
        return;
    m_busy = true;
    // The revision is not raised here. If this read starts at 0 and connect() moves the revision
    // to 1, the late answer sees 0 against 1 and returns without clearing m_busy, which by then
    // belongs to the connect.
    const int token = m_revision;
    QPointer<NotificationPermission> self(this);
    m_read([self, token](Status status) {
        if (!self || self->m_revision != token)
            return;
        self->setStatus(status);
        self->m_busy = false;
    });
}

void NotificationPermission::connect()
{
    if (m_requesting)
        return;
    const int token = ++m_revision;
    m_busy = true;
    setRequesting(true);
    setError(std::nullopt);
    auto session =
        std::make_shared<PermissionFocusSession>(m_handoff, m_notifications, PermissionFocusSession::focusWindow());
    QPointer<NotificationPermission> self(this);
    // The shared pointer keeps the session alive until the last answer. It is finished even when
    // the model is gone or the token is stale; only the flags are left alone then.
    const auto end = [self, token, session] {
        if (self && self->m_revision == token) {
            self->setRequesting(false);
            self->m_busy = false;
        }
        session->finish();
    };
    m_read([self, token, session, end](Status status) {
        if (!self || self->m_revision != token) {
            session->finish();
            return;
        }
        self->setStatus(status);
        if (status == Status::notDetermined) {
            self->m_request([self, token, end](std::optional<QString> failure) {
                if (!self || self->m_revision != token) {
                    end();
                    return;
                }
                if (failure) {
                    // The view gets this fixed text, not the provider's own, and the status keeps
                    // the value from the first read.
                    self->setError(requestFailedText);
                    end();
                    return;
                }
                // The request's answer says only whether it failed, so the user's choice has to be
                // read back.
                self->m_read([self, token, end](Status again) {
                    if (self && self->m_revision == token)
                        self->setStatus(again);
                    end();
                });
            });
            return;
        }
        // Asked before: the answer is changed in the settings. Without
        // settings to open, the error says what notifications need instead
        // of leaving the button dead.
        if (!self->m_openSettings())
            self->setError(checkText(OnboardingPermission::notifications));
        end();
    });
}

void NotificationPermission::stop()
{
    // Pending answers turn stale and no longer clear the flags, so both are reset here. An open
    // focus session still ends when its pending answer arrives.
    ++m_revision;
    m_busy = false;
    setRequesting(false);
}

void NotificationPermission::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void NotificationPermission::setRequesting(bool requesting)
{
    if (requesting == m_requesting)
        return;
    m_requesting = requesting;
    emit requestingChanged();
}

void NotificationPermission::setError(const std::optional<QString>& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace pierlane
