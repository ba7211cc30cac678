#pragma once

// The floating panel's role on X11: _NET_WM_STATE ABOVE, STICKY,
// SKIP_TASKBAR and SKIP_PAGER and _NET_WM_DESKTOP 0xFFFFFFFF written on the
// unmapped window, the way the dock panel and the status window get them.
// Works on Qt's own xcb connection; on any other platform it does nothing.

#include "platform/FloatingPanelRole.h"

namespace pierlane {

class X11FloatingPanelRole : public FloatingPanelRole {
public:
    void apply(QWindow& window) override;
};

} // namespace pierlane
