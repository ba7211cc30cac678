#pragma once

// Window activation on X11, over Qt's own connection. The window is mapped
// (the way a client asks for its iconic window back; mapping a mapped window
// does nothing) and the window manager is asked to activate it as a pager
// would (_NET_ACTIVE_WINDOW, source indication 2), so that it restores,
// raises and focuses the window as for a click in a taskbar. Qt's own
// request says it comes from the application (source indication 1), which
// window managers that prevent focus stealing may only mark as wanting
// attention, and Qt makes it only once the window is mapped.
//
// On any other platform, or for a window without a native window, it does
// nothing.

#include "platform/WindowActivation.h"

namespace pierlane {

class X11WindowActivation : public WindowActivation {
public:
    bool activate(QWindow& window) override;
};

} // namespace pierlane
