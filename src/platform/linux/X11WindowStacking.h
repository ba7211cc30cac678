#pragma once

// The stacking of our unmanaged windows on X11, over Qt's own connection: a
// window is restacked directly beneath the window manager's frame of another
// (the child of the root window that holds it), or raised to the top. An
// override-redirect window's restacking goes to the server straight, so the
// window manager cannot refuse it.
//
// On any other platform, or for a window without a native window, it does
// nothing.

#include "platform/WindowStacking.h"

namespace pierlane {

class X11WindowStacking : public WindowStacking {
public:
    void placeBeneath(QWindow& window, QWindow& above) override;
    void raise(QWindow& window) override;
};

} // namespace pierlane
