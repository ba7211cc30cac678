#pragma once

// The status window's role on X11: _NET_WM_STATE ABOVE, STICKY, SKIP_TASKBAR
// and SKIP_PAGER and _NET_WM_DESKTOP 0xFFFFFFFF on the unmapped window, the
// way the dock panel gets them, and the status item's marker, but no dock
// type: the window is an ordinary one that only stays in reach. Works on Qt's own xcb
// connection; on any other platform it does nothing.

#include "platform/StatusWindowRole.h"

namespace pierlane {

class X11StatusWindowRole : public StatusWindowRole {
public:
    void apply(QWindow& window) override;
};

} // namespace pierlane
