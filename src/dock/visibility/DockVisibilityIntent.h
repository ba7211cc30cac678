#pragma once

// The dock's next step, decided from one snapshot of the controller's state
// and of the pointer: hide at once, leave it as it is, hide after the hide
// delay, or reveal (after the remaining edge dwell over a full-screen
// application). Reads nothing and changes nothing.

#include <optional>

namespace pierlane {

struct DockVisibilityIntent {
    struct Input {
        bool blocked = false;          // switching Spaces, Mission Control, asleep or suspended
        bool manuallyHidden = false;
        bool windowStateReady = false; // the window state was accepted since it was last invalidated
        bool autoHide = false;
        bool fullscreen = false;
        bool hideFullscreen = false;
        bool overlap = false;
        bool hideWhenOverlapped = false;
        bool pointerInside = false;    // inside the shown frame grown by 8 x 10 points
        bool pointerAtEdge = false;    // in the bottom edge band of the dock's screen
        bool interactionHold = false;  // something holds the dock open
        bool visible = false;          // the controller means the dock to be shown
        bool fullscreenAuthorized = false;
        double remainingRevealDelay = 0;
    };

    struct Action {
        enum class Kind { hideNow, keep, hideLater, reveal };
        Kind kind = Kind::keep;
        double after = 0; // reveal only: seconds to wait

        static Action hideNow() { return {Kind::hideNow, 0}; }
        static Action keep() { return {Kind::keep, 0}; }
        static Action hideLater() { return {Kind::hideLater, 0}; }
        static Action reveal(double after) { return {Kind::reveal, after}; }

        bool operator==(const Action&) const = default;
    };

    static Action action(const Input& input);

    // The dwell still missing before a reveal over a full-screen application:
    // `revealDelay` less the time since the dwell began (when it began and
    // the clock did not go backwards), never below 0.
    static double remainingRevealDelay(double revealDelay, const std::optional<double>& edgeSince, double now);
};

} // namespace pierlane
