#include "platform/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace pierlane {

PermissionSettingsHandoff::PermissionSettingsHandoff(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication::instance())
        followActivations();
}

void PermissionSettingsHandoff::install(Workspace* workspace, AppNotifications* notifications)
{
    m_workspace = workspace;
    m_notifications = notifications;
    followActivations();
}

void PermissionSettingsHandoff::installPrograms(SettingsPrograms programs)
{
    m_programs = std::move(programs);
}

bool PermissionSettingsHandoff::isInstalled(const QString& desktopFileId) const
{
    return m_programs.installed && m_programs.installed(desktopFileId);
}

Workspace* PermissionSettingsHandoff::workspace() const
{
    return m_workspace;
}

void PermissionSettingsHandoff::followActivations()
{
    if (m_activation)
        disconnect(m_activation);
    m_activation = {};
    Workspace* followed = workspace();
    if (!followed)
        return;
    m_activation = connect(followed, &Workspace::didActivateApplication, this,
                           [this](const WorkspaceApplicationPointer& application) {
                               if (!application)
                                   return;
                               applicationActivated(application->bundleIdentifier().value_or(QString()),
                                                    application->processIdentifier());
                           });
}

void PermissionSettingsHandoff::setPhase(Phase phase)
{
    const bool wasActive = isActive();
    m_state.phase = phase;
    const bool active = isActive();
    // While the trip lasts, every event of the application passes by here to
    // notice the user coming back to one of our windows. The filter comes in
    // once the event being handled now (the click that asked for the
    // settings, say) is done with: only a later press means the user is back.
    if (active && !m_filtering && !m_filterPending && QCoreApplication::instance()) {
        m_filterPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_filterPending = false;
                if (isActive() && !m_filtering) {
                    QCoreApplication::instance()->installEventFilter(this);
                    m_filtering = true;
                }
            },
            Qt::QueuedConnection);
    } else if (!active && m_filtering) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filtering = false;
    }
    if (wasActive != active)
        emit activeChanged(active);
}

bool PermissionSettingsHandoff::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && isActive()
        && (watched->isWidgetType() || watched->isWindowType())) {
        // The user works in one of our windows again; the dock panel does
        // this without the application ever becoming active.
        setPhase(Phase::idle);
    }
    return false;
}

bool PermissionSettingsHandoff::open(const SettingsTarget& target)
{
    if (!m_programs.open || target.value.isEmpty())
        return false;
    m_settingsProgram = target.kind == SettingsTarget::Kind::desktopEntry ? target.value : QString();

    Phase start = Phase::opening;
    if (const Workspace* followed = workspace()) {
        const WorkspaceApplicationPointer front = followed->frontmostApplication();
        if (front && !m_settingsProgram.isEmpty() && front->bundleIdentifier() == m_settingsProgram)
            start = Phase::inSettings;
    }
    const int token = ++m_state.revision;
    setPhase(start);
    if (m_notifications)
        m_notifications->post(NotificationName::permissionFocusBegan);

    // Only the latest request's time-out may end a trip.
    delete m_timeout;
    m_timeout = nullptr;

    const bool accepted = m_programs.open(target);
    if (accepted) {
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        m_timeout->setTimerType(Qt::PreciseTimer);
        m_timeout->setInterval(m_timeoutMilliseconds);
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
    if (!m_settingsProgram.isEmpty() && identifier == m_settingsProgram) {
        setPhase(Phase::inSettings);
        return;
    }
    // Ours may flicker active while the settings are still starting.
    if (processIdentifier == QCoreApplication::applicationPid() && m_state.phase == Phase::opening)
        return;
    setPhase(Phase::idle);
}

} // namespace pierlane
