#pragma once

// Brings one of our own windows back to the user when they ask for it again
// (a menu item, a button in the dock or the notch): the window manager maps
// it again when it was minimised, orders it front and makes it the active
// window, taking the request as the user's own. A request an application
// makes for itself is one a window manager may answer only by marking the
// window as wanting attention, which leaves a minimised window minimised.

class QWindow;

namespace pierlane {

class WindowActivation {
public:
    virtual ~WindowActivation() = default;

    // Asks for `window`, shown by Qt, to be restored if it is minimised,
    // raised and made the active window. False when it cannot be asked for
    // (no native window, no window system to ask).
    virtual bool activate(QWindow& window) = 0;
};

} // namespace pierlane
