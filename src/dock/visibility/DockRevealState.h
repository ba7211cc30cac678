#pragma once

// Since when the pointer rests at the bottom edge, and whether the dock was
// allowed to show over the full-screen application now in front.

#include <optional>

namespace pierlane {

struct DockRevealState {
    std::optional<double> edgeSince;  // clock reading when the pointer reached the edge
    bool fullscreenAuthorized = false; // revealed over full screen by a dwell or a music reveal
    int generation = 0;               // raised when a dwell starts or is abandoned

    bool operator==(const DockRevealState&) const = default;

    // The pointer left the edge (or the dwell no longer counts).
    void resetDwell()
    {
        if (edgeSince)
            ++generation;
        edgeSince.reset();
    }
    // Forgets the dwell and the authorization.
    void drop()
    {
        ++generation;
        edgeSince.reset();
        fullscreenAuthorized = false;
    }
};

} // namespace pierlane
