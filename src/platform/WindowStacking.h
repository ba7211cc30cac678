#pragma once

// How a window of ours that the window manager does not stack (the notch:
// override-redirect, so the window manager never places its own windows over
// it) stands among the windows it does stack: directly beneath one of our
// managed windows, so that window shows over it, and back on top of every
// window again.

class QWindow;

namespace pierlane {

class WindowStacking {
public:
    virtual ~WindowStacking() = default;

    // Puts `window` (an unmanaged top-level window) directly beneath
    // `above` as the window manager frames it, leaving it above every other
    // window that was beneath `above`. Both native windows exist; nothing
    // happens when one of them is not on the screen.
    virtual void placeBeneath(QWindow& window, QWindow& above) = 0;

    // Puts `window` above every other window again.
    virtual void raise(QWindow& window) = 0;
};

} // namespace pierlane
