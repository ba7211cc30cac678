#pragma once

// Decides when a switch between Spaces has settled. A Space notice arms the
// gate with the Space the switch started from and two windows of time: the
// settling window (0.7 s), inside which what the controller sees must prove
// itself before it is accepted, and the signal window (1.2 s), inside which
// further notices count as the same switch. Times are seconds on the
// controller's monotonic clock; Spaces are window-server Space numbers.
//
// The controller owns one gate, arms it on each notice (arm), asks it before
// it commits a Space it sees (accepts), and resets it when it commits a
// desktop the gate accepted or when it is suspended.

#include <QtGlobal>

#include <optional>

namespace pierlane {

struct SpaceTransitionGate {
    static constexpr double settleDuration = 0.7;     // deadline after arming
    static constexpr double signalDuration = 1.2;     // signalDeadline after arming
    static constexpr double repeatInterval = 0.08;    // a repeated about-to-change notice within this is dropped
    static constexpr double candidateDwell = 0.08;    // a desktop must be seen this long before it is accepted

    std::optional<double> lastWillChange;       // last accepted about-to-change notice
    std::optional<quint64> origin;              // the Space committed when the switch began
    double deadline = 0;                        // end of the settling window (0 when idle)
    double signalDeadline = 0;                  // end of the signal window (0 when idle)
    bool awaitingDeparture = false;             // began with about-to-change: the Space must leave origin first
    std::optional<quint64> desktopCandidate;    // desktop seen at the last look not yet accepted
    std::optional<double> desktopSince;         // when desktopCandidate was first seen
    bool fromFullscreen = false;                // a full-screen Space showed when the switch began
    bool sawFullscreen = false;                 // a full-screen Space was seen during the switch
    std::optional<quint64> acceptedSpace;       // the Space accepted last
    std::optional<quint64> observedDestination; // the latest known Space seen during or after the switch

    bool operator==(const SpaceTransitionGate&) const = default;

    bool isIdle() const { return *this == SpaceTransitionGate{}; }

    // Arms the gate for a Space notice unless it repeats the switch already
    // under way. `willChange` is true for the about-to-change notice;
    // `currentSpace` is the Space showing now (if it can be read),
    // `previousSpace` the Space the controller committed last and
    // `fullscreenState` whether the controller holds a full-screen Space to be
    // showing. Answers whether it armed; a dropped notice leaves the gate as
    // it was.
    bool arm(double now, bool willChange, std::optional<quint64> currentSpace, std::optional<quint64> previousSpace,
             bool fullscreenState);

    // Whether what the controller sees now (`space`, a full-screen Space or
    // not, a desktop confirmed by the window list or not) may be taken as the
    // outcome of the switch. Updates the gate; once the signal window has
    // passed it accepts and goes back to idle. An idle gate accepts anything.
    bool accepts(std::optional<quint64> space, bool fullscreen, bool confirmedDesktop, double now);

    // Back to idle: every optional cleared, both deadlines 0, every flag false.
    void reset() { *this = SpaceTransitionGate{}; }
};

} // namespace pierlane
