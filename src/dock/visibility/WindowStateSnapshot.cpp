#include "dock/visibility/WindowStateSnapshot.h"

#include "dock/visibility/DesktopSpaceState.h"

#include <QCoreApplication>

namespace pierlane {

WindowStateSnapshot WindowStateSnapshot::read(const QRect& screen, const QRect& dock, std::optional<qint64> frontPID,
                                              const std::optional<QRect>& display, bool detectOverlap,
                                              const DesktopState& desktop, std::optional<qint64> ownPID)
{
    WindowStateSnapshot snapshot;
    if (display) {
        if (const std::optional<DesktopSpace> space = DesktopSpaceState::read(*display, desktop)) {
            snapshot.spaceID = space->id;
            snapshot.spaceVerified = true;
            snapshot.fullscreen = space->fullscreen;
        }
    }

    const bool needsList = !snapshot.spaceVerified || (detectOverlap && !dock.isEmpty());
    if (!needsList)
        return snapshot;

    const qint64 self = ownPID.value_or(QCoreApplication::applicationPid());
    const std::optional<quint64> current = snapshot.spaceID ? snapshot.spaceID : desktop.currentDesktop();
    for (const DesktopWindow& window : desktop.windows()) {
        if (window.hidden || (window.pid && *window.pid == self))
            continue;
        if (frontPID && window.pid != frontPID)
            continue;
        if (current && !window.isOnDesktop(*current))
            continue;
        if (!snapshot.spaceVerified && window.fullscreen && screen.contains(window.frame.center()))
            snapshot.fullscreen = true;
        if (detectOverlap && !dock.isEmpty() && window.frame.intersects(dock))
            snapshot.overlap = true;
    }
    return snapshot;
}

} // namespace pierlane
