/*
 * Decides the dock's next step by tests in order of priority, the first match winning, and works
 * out the dwell left before a reveal. Both functions depend on their arguments alone.
 */
#include "dock/visibility/DockVisibilityIntent.h"

#include <algorithm>

namespace pierlane {

DockVisibilityIntent::Action DockVisibilityIntent::action(const Input& input)
{
    if (input.blocked || input.manuallyHidden || !input.windowStateReady)
        return Action::hideNow();
    const bool hidingApplies = input.autoHide || (input.fullscreen && input.hideFullscreen)
        || (input.overlap && input.hideWhenOverlapped);
    if (!hidingApplies)
        return Action::reveal(0);
    if (input.visible && (input.pointerInside || input.interactionHold))
        return Action::keep();
    if (input.pointerAtEdge) {
        // An unauthorized full-screen case falls through to a delayed reveal even when the dock
        // already counts as visible.
        if (input.visible && (!input.fullscreen || input.fullscreenAuthorized))
            return Action::keep();
        return Action::reveal(input.fullscreen ? input.remainingRevealDelay : 0);
    }
    return input.visible ? Action::hideLater() : Action::hideNow();
}

double DockVisibilityIntent::remainingRevealDelay(double revealDelay, const std::optional<double>& edgeSince, double now)
{
    double remaining = revealDelay;
    if (edgeSince) {
        const double elapsed = now - *edgeSince;
        // A start later than `now` leaves the delay whole: with delay 0.5 and start 10, `now` 10.2
        // gives 0.3 and 9 gives 0.5.
        if (elapsed >= 0)
            remaining -= elapsed;
    }
    return std::max(remaining, 0.0);
}

} // namespace pierlane
