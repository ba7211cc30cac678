#pragma once

// The display-synchronised frame animator of the notch panel. The notch
// panel is not built yet, so there is nothing to animate: the animator holds
// no state.

namespace pierlane {

class NotchFrameAnimator {
public:
    NotchFrameAnimator() = default;
};

} // namespace pierlane
