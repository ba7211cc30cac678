#include "platform/PermissionFocusSession.h"

#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace pierlane {

namespace {

// The top-level window holding `window` (itself when it is one).
QWindow* topLevelOf(QWindow* window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

// The shell's floating dock panel, known by the mark it sets on its window.
bool isDockPanel(const QWindow* window)
{
    return window && window->property(PermissionFocusSession::dockPanelProperty).toBool();
}

// A dialog shown modal to the origin window: what the user is busy with there.
bool hasAttachedSheet(const QWindow* origin)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [origin](QWindow* window) {
        return window != origin && window->isVisible() && window->modality() == Qt::WindowModal
            && window->transientParent() && topLevelOf(window->transientParent()) == origin;
    });
}

// A window that blocks the whole application, as opposed to a sheet on one
// window.
bool hasApplicationModalWindow()
{
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal && modal->modality() == Qt::ApplicationModal;
}

} // namespace

PermissionFocusSession::PermissionFocusSession(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                               QWindow* window)
    : m_handoff(handoff)
{
    QWindow* top = topLevelOf(window);
    if (top && !isDockPanel(top))
        m_window = top;
    ++m_handoff.m_openPermissionRequests;
    notifications.post(NotificationName::permissionFocusBegan);
}

QWindow* PermissionFocusSession::focusWindow()
{
    return QGuiApplication::focusWindow();
}

QWindow* PermissionFocusSession::origin() const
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
    int& open = m_handoff.m_openPermissionRequests;
    open = std::max(open - 1, 0);
    // Only the last open request may move the focus.
    if (open > 0)
        return;
    // The user is on the way to or inside the settings: the focus stays there.
    if (m_handoff.isActive())
        return;
    QWindow* origin = m_window;
    if (!origin || !mayReturnFocus(origin))
        return;
    origin->requestActivate();
    m_returnedFocus = true;
}

bool PermissionFocusSession::mayReturnFocus(QWindow* origin) const
{
    // Still on screen, not minimised.
    if (!origin->isVisible() || (origin->windowStates() & Qt::WindowMinimized))
        return false;
    // On the desktop in front of the user: a window on another desktop (or
    // covered by nothing of ours to draw) is not exposed.
    if (!origin->isExposed())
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
    const QWindow* active = topLevelOf(QGuiApplication::focusWindow());
    return !active || isDockPanel(active);
}

} // namespace pierlane
