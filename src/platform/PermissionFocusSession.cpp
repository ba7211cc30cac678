#include "platform/PermissionFocusSession.h"

#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pierlane {

namespace {

int openSessions = 0;

// The shell's floating dock panel, known by its class name: the panel is built
// far above this layer.
bool isDockPanel(const QWidget* window)
{
    return window && window->inherits("pierlane::FloatingDockPanel");
}

// A dialog shown modal to the origin window: what the user is busy with there.
bool hasAttachedSheet(const QWidget* origin)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [origin](const QWidget* window) {
        return window != origin && window->isVisible() && window->windowModality() == Qt::WindowModal
            && window->parentWidget() && window->parentWidget()->window() == origin;
    });
}

// A window that blocks the whole application, as opposed to a sheet on one
// window.
bool hasApplicationModalWindow()
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->windowModality() == Qt::ApplicationModal;
}

} // namespace

PermissionFocusSession::PermissionFocusSession(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                               QWidget* window)
    : m_handoff(handoff)
{
    QWidget* top = window ? window->window() : nullptr;
    if (top && !isDockPanel(top))
        m_window = top;
    ++openSessions;
    notifications.post(NotificationName::permissionFocusBegan);
}

QWidget* PermissionFocusSession::activeWindow()
{
    return QApplication::activeWindow();
}

QWidget* PermissionFocusSession::origin() const
{
    return m_window;
}

PermissionFocusSession::~PermissionFocusSession()
{
    // A session nobody finished still ends: otherwise the open count would
    // stay raised and no later request could ever give the focus back.
    finish();
}

void PermissionFocusSession::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    openSessions = std::max(openSessions - 1, 0);
    // Only the last open request may move the focus.
    if (openSessions > 0)
        return;
    // The user is on the way to or inside the settings: the focus stays there.
    if (m_handoff.isActive())
        return;
    QWidget* origin = m_window;
    if (!origin || !mayReturnFocus(origin))
        return;
    origin->activateWindow();
    m_returnedFocus = true;
}

bool PermissionFocusSession::mayReturnFocus(QWidget* origin) const
{
    // Still on screen, not minimised.
    if (!origin->isVisible() || origin->isMinimized())
        return false;
    // On the desktop in front of the user: a window on another desktop (or
    // covered by nothing of ours to draw) is not exposed.
    const QWindow* handle = origin->windowHandle();
    if (!handle || !handle->isExposed())
        return false;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    if (hasApplicationModalWindow())
        return false;
    const Workspace* workspace = m_handoff.workspace();
    const WorkspaceApplicationPointer front = workspace ? workspace->frontmostApplication() : nullptr;
    if (!front || front->processIdentifier() != QCoreApplication::applicationPid())
        return false;
    if (hasAttachedSheet(origin))
        return false;
    // Another window of ours took the focus meanwhile: it keeps it. The dock
    // panel only holds the focus in passing.
    const QWidget* active = QApplication::activeWindow();
    return !active || isDockPanel(active);
}

int PermissionFocusSession::requests()
{
    return openSessions;
}

} // namespace pierlane
