#include "dock/visibility/SpaceTransitionGate.h"

namespace pierlane {

// Elapsed-time checks compare against `start + interval` rather than
// `now - start`, the same way the deadlines are formed, so that a look made
// exactly one interval later counts as having waited the interval.

bool SpaceTransitionGate::arm(double now, bool willChange, std::optional<quint64> currentSpace,
                              std::optional<quint64> previousSpace, bool fullscreenState)
{
    const std::optional<quint64> reference = observedDestination ? observedDestination
                                             : acceptedSpace     ? acceptedSpace
                                                                 : origin;
    const bool showsNoMove = !currentSpace || !reference || currentSpace == reference;

    bool arms = false;
    if (willChange) {
        const bool moved = showsNoMove ? false : (!origin || reference != origin);
        arms = !lastWillChange || now >= signalDeadline || moved || now >= *lastWillChange + repeatInterval;
        if (arms)
            lastWillChange = now;
    } else if (showsNoMove) {
        arms = now >= signalDeadline;
    } else {
        arms = !origin || !(now < signalDeadline && reference == origin);
    }
    if (!arms)
        return false;

    origin = previousSpace;
    deadline = now + settleDuration;
    signalDeadline = now + signalDuration;
    awaitingDeparture = willChange;
    fromFullscreen = fullscreenState;
    sawFullscreen = false;
    desktopCandidate.reset();
    desktopSince.reset();
    acceptedSpace.reset();
    observedDestination = currentSpace;
    return true;
}

bool SpaceTransitionGate::accepts(std::optional<quint64> space, bool fullscreen, bool confirmedDesktop, double now)
{
    // After the settling window anything is accepted.
    if (now >= deadline) {
        if (now >= signalDeadline) {
            reset();
            return true;
        }
        acceptedSpace = space;
        if (space)
            observedDestination = space;
        return true;
    }

    // A full-screen Space is accepted at once.
    if (fullscreen) {
        sawFullscreen = true;
        desktopCandidate.reset();
        desktopSince.reset();
        if (space) {
            if (space != origin)
                awaitingDeparture = false;
        } else if (origin) {
            awaitingDeparture = false;
        }
        acceptedSpace = space;
        if (space)
            observedDestination = space;
        return true;
    }

    // A switch that began on a desktop and passed through a full-screen Space
    // does not settle on a desktop inside the window.
    if (sawFullscreen && !fromFullscreen)
        return false;

    if (awaitingDeparture) {
        if (!origin || !space || space == origin)
            return false;
        awaitingDeparture = false;
    }

    // Coming back from full screen to a desktop the window list confirms.
    if (confirmedDesktop && fromFullscreen && space && (!origin || space != origin)) {
        acceptedSpace = space;
        observedDestination = space;
        return true;
    }

    if (!desktopSince) {
        desktopCandidate = space;
        desktopSince = now;
        return false;
    }

    if (!desktopCandidate) {
        if (space) {
            desktopCandidate = space;
            desktopSince = now;
            return false;
        }
        if (now >= *desktopSince + candidateDwell) {
            acceptedSpace.reset();
            return true;
        }
        return false;
    }

    if (!space || space != desktopCandidate) {
        desktopCandidate = space;
        desktopSince = now;
        return false;
    }
    if (now >= *desktopSince + candidateDwell) {
        acceptedSpace = space;
        observedDestination = space;
        return true;
    }
    return false;
}

} // namespace pierlane
