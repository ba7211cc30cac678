/*
 * Moves the dock panel between desktops and passes screen-edge requests on, by way of the window
 * role handed in with each call. Functions that take a panel first turn it into a native window
 * through one helper and do nothing without one; only present() creates that window.
 */
#include "dock/visibility/DockPanelPresence.h"

#include <QWidget>
#include <QWindow>

namespace pierlane {

namespace {

// The panel's QWindow when its native window exists; never creates one.
QWindow* presenceNativeWindow(QWidget* panel)
{
    if (!panel || !panel->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    QWindow* window = panel->windowHandle();
    // A QWindow can exist before its platform window does, so the handle is tested as well.
    return window && window->handle() ? window : nullptr;
}

} // namespace

namespace DockPanelPresence {

DockDesktopPlacement behavior(DockSpacePolicy policy)
{
    return policy == DockSpacePolicy::active ? DockDesktopPlacement::activeDesktop
                                             : DockDesktopPlacement::everyDesktop;
}

std::optional<bool> belongsToSpace(QWidget* panel, quint64 space, DockWindowRole& role)
{
    QWindow* window = presenceNativeWindow(panel);
    if (!window)
        return std::nullopt;
    const std::optional<quint32> desktop = role.desktop(*window);
    if (!desktop)
        return std::nullopt;
    // One reserved number means every desktop and matches whichever `space` is asked about. Any
    // other is widened to 64 bits, so desktop 3 matches space 3 alone.
    return *desktop == DockWindowRole::everyDesktopNumber || quint64(*desktop) == space;
}

std::optional<DockDesktopPlacement> currentBehavior(QWidget* panel)
{
    QWindow* window = presenceNativeWindow(panel);
    if (!window)
        return std::nullopt;
    return DockWindowRole::placement(*window);
}

void keepBehavior(QWidget* panel, DockDesktopPlacement behavior, DockWindowRole& role)
{
    QWindow* window = presenceNativeWindow(panel);
    // Equal placements send no request, so this can be called freely after each policy change.
    if (!window || DockWindowRole::placement(*window) == behavior)
        return;
    role.setPlacement(*window, behavior);
}

void present(QWidget* panel, DockDesktopPlacement behavior, const QRectF& frame, DockWindowRole& role)
{
    if (!panel)
        return;
    // Hidden first, so that placement and geometry change out of sight and show() maps the panel
    // afresh.
    panel->hide();
    // The native window must exist to carry a placement.
    panel->winId();
    if (QWindow* window = presenceNativeWindow(panel))
        role.setPlacement(*window, DockDesktopPlacement::activeDesktop);
    panel->setGeometry(frame.toRect());
    panel->setWindowOpacity(1.0);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    panel->show();
    panel->raise();
    // Only now the behaviour asked for: a panel meant for every desktop has
    // already landed on the current one.
    if (QWindow* window = presenceNativeWindow(panel))
        role.setPlacement(*window, behavior);
}

bool reserveEdge(QWidget* panel, const std::optional<QRect>& frame, DockWindowRole& role)
{
    QWindow* window = presenceNativeWindow(panel);
    if (!window)
        return false;
    // True means only that the request was handed over, not that the edge was granted.
    role.reserveEdge(*window, frame);
    return true;
}

} // namespace DockPanelPresence

} // namespace pierlane
