/*
 * Logs each dock request and maps windows to desktops, without touching a real window manager.
 */
#include "platform/memory/MemoryDockWindowRole.h"

namespace pierlane {

void MemoryDockWindowRole::apply(QWindow& window)
{
    m_applications.append({&window, window.isVisible()});
    placeWindow(window, placement(window));
}

void MemoryDockWindowRole::setPlacement(QWindow& window, DockDesktopPlacement placement)
{
    rememberPlacement(window, placement);
    placeWindow(window, placement);
    // Recorded after placing, so the entry holds the resulting desktop.
    m_placementChanges.append({&window, placement, window.isVisible(), m_desktops.value(&window)});
}

std::optional<quint32> MemoryDockWindowRole::desktop(QWindow& window)
{
    ++m_desktopReads;
    // A window never placed or set reads as none, just like an unreadable one.
    return m_desktops.value(&window);
}

void MemoryDockWindowRole::reserveEdge(QWindow& window, const std::optional<QRect>& frame)
{
    rememberReservedEdge(window, frame);
    m_edgeReservations.append({&window, frame});
}

void MemoryDockWindowRole::placeWindow(const QWindow& window, DockDesktopPlacement placement)
{
    // Takes the current desktop's number at this moment: a window placed on 2 stays on 2 after a
    // switch to 3.
    m_desktops[&window] = placement == DockDesktopPlacement::everyDesktop ? everyDesktopNumber : m_currentDesktop;
}

} // namespace pierlane
