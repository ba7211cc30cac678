#include "dock/visibility/WindowStateSnapshot.h"

#include "dock/visibility/DesktopSpaceState.h"
#include "dock/visibility/WindowAccess.h"

#include <QCoreApplication>

namespace pierlane {

WindowStateSnapshot WindowStateSnapshot::read(const QRect& screen, const QRect& dock, std::optional<qint64> frontPID,
                                              const std::optional<QRect>& display, bool detectOverlap,
                                              const DesktopState& desktop, std::optional<qint64> ownPID,
                                              const FullscreenQuery& fullscreenOf)
{
    WindowStateSnapshot snapshot;
    if (display) {
        if (const std::optional<DesktopSpace> space = DesktopSpaceState::read(*display, desktop)) {
            snapshot.spaceID = space->id;
            snapshot.spaceVerified = true;
            snapshot.fullscreen = space->fullscreen;
        }
    }

    // With a known Space the list is only needed for the overlap; without
    // one it decides full screen and gives the overlap all the same.
    const bool overlapWanted = (detectOverlap || !snapshot.spaceVerified) && !dock.isEmpty();
    if (snapshot.spaceVerified && !overlapWanted)
        return snapshot;

    const qint64 self = ownPID.value_or(QCoreApplication::applicationPid());
    const std::optional<quint64> current = snapshot.spaceID ? snapshot.spaceID : desktop.currentDesktop();
    for (const DesktopWindow& window : desktop.windows()) {
        // Windows without an owner and this process's own never count.
        if (!window.pid || *window.pid == self)
            continue;
        // Minimised windows and windows of other desktops are not on screen.
        if (window.hidden || (current && !window.isOnDesktop(*current)))
            continue;
        if (overlapWanted && frontPID && *window.pid == *frontPID && window.frame.intersects(dock))
            snapshot.overlap = true;
        if (!snapshot.spaceVerified && WindowAccess::framesMatch(window.frame, screen)) {
            // A screen-sized window is full screen unless its application
            // says it is not.
            const std::optional<bool> answer = fullscreenOf ? fullscreenOf(*window.pid, screen)
                                                            : WindowAccess::fullscreen(*window.pid, screen, desktop);
            if (!answer || *answer)
                snapshot.fullscreen = true;
        }
    }
    return snapshot;
}

} // namespace pierlane
