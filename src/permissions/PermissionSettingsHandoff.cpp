/*
 * Follows one trip to the settings application as a small state machine shared by the whole
 * process. An open request bumps the revision, picks the starting phase and then asks the provider
 * to show the pane. After that, an activation reported by the workspace or the timeout moves the
 * phase on. Phase changes go through setPhase, which signals only the switch between idle and
 * active.
 */
#include "permissions/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "platform/PermissionProvider.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace pierlane {

PermissionSettingsHandoff& PermissionSettingsHandoff::shared()
{
    // One hand-off for the life of the process.
    static PermissionSettingsHandoff* instance = new PermissionSettingsHandoff;
    return *instance;
}

bool PermissionSettingsHandoff::open(const QString& destination)
{
    return shared().openDestination(destination);
}

void PermissionSettingsHandoff::install(std::shared_ptr<PermissionProvider> provider, Workspace* workspace)
{
    m_provider = std::move(provider);
    // Without this a second install would leave the former workspace still driving the phase.
    if (m_activation)
        disconnect(m_activation);
    m_workspace = workspace;
    if (workspace) {
        m_activation = connect(workspace, &Workspace::didActivateApplication, this,
                               [this](const WorkspaceApplicationPointer& application) {
                                   if (!application)
                                       return;
                                   applicationActivated(application->bundleIdentifier().value_or(QString()),
                                                        application->processIdentifier());
                               });
    }
}

void PermissionSettingsHandoff::setPhase(Phase phase)
{
    const bool wasActive = isActive();
    m_state.phase = phase;
    if (wasActive != isActive())
        emit activeChanged(isActive());
}

bool PermissionSettingsHandoff::openDestination(const QString& destination)
{
    const QUrl url(scheme + destination, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;

    Phase start = Phase::opening;
    if (m_workspace) {
        // Settings that are already in front may bring no new activation, so the trip starts in
        // inSettings, where the timeout leaves it alone.
        const WorkspaceApplicationPointer front = m_workspace->frontmostApplication();
        if (front && front->bundleIdentifier() == settingsApplicationIdentifier)
            start = Phase::inSettings;
    }
    // The token ties the timeout and the refusal branch to this request: once a later open has
    // bumped the revision, neither may end the newer trip.
    const int token = ++m_state.revision;
    setPhase(start);
    AppNotifications::instance().post(NotificationName::permissionFocusBegan);

    delete m_timeout;
    m_timeout = nullptr;

    const bool accepted = m_provider && m_provider->openSettings(url);
    if (accepted) {
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        m_timeout->setInterval(timeoutMilliseconds);
        connect(m_timeout, &QTimer::timeout, this, [this, token] {
            if (m_state.revision == token && m_state.phase == Phase::opening)
                setPhase(Phase::idle);
        });
        m_timeout->start();
    } else if (m_state.revision == token) {
        setPhase(Phase::idle);
    }
    return accepted;
}

void PermissionSettingsHandoff::applicationActivated(const QString& identifier, qint64 processIdentifier)
{
    if (m_state.phase == Phase::idle)
        return;
    if (identifier == settingsApplicationIdentifier) {
        setPhase(Phase::inSettings);
        return;
    }
    // Our own activation while the pane is still opening does not end the trip. From inSettings
    // the same activation falls through to idle, because the user has come back.
    if (processIdentifier == QCoreApplication::applicationPid() && m_state.phase == Phase::opening)
        return;
    setPhase(Phase::idle);
}

} // namespace pierlane
