#pragma once

// Notices a return from a full-screen Space to a desktop, so that the
// controller can check that the dock really came back there.

#include <QtGlobal>

#include <optional>

namespace pierlane {

struct DockFullscreenReturnRecovery {
    // The return checks run this long after they start.
    static constexpr double checkDelays[] = {0.12, 0.4, 0.9, 1.6};

    int revision = 0;                     // verified returns so far
    std::optional<quint64> desktopSpace;  // the desktop returned to
    bool backingPending = false;          // the panel's backing still needs its recovery step
    bool awaitingExposure = false;        // waiting to see the panel exposed there again
    bool checksStarted = false;
    std::optional<quint64> fullscreenSpace; // the full-screen Space last seen in front

    bool operator==(const DockFullscreenReturnRecovery&) const = default;

    // A reading of `space` (full screen or not, verified or not); true
    // exactly when it shows a return from a full-screen Space to a desktop.
    bool observe(std::optional<quint64> space, bool fullscreen, bool verified)
    {
        if (!space || !verified)
            return false;
        if (fullscreen) {
            fullscreenSpace = space;
            clearDesktop();
            return false;
        }
        if (!fullscreenSpace || *space == *fullscreenSpace)
            return false;
        fullscreenSpace.reset();
        ++revision;
        desktopSpace = space;
        backingPending = true;
        awaitingExposure = true;
        checksStarted = false;
        return true;
    }

    void clearDesktop()
    {
        desktopSpace.reset();
        backingPending = false;
        awaitingExposure = false;
        checksStarted = false;
    }
    void clearAll()
    {
        fullscreenSpace.reset();
        clearDesktop();
    }
};

} // namespace pierlane
