#pragma once

// The status window's role on X11: _NET_WM_STATE ABOVE, STICKY, SKIP_TASKBAR
// and SKIP_PAGER and _NET_WM_DESKTOP 0xFFFFFFFF on the unmapped window, the
// way the dock panel gets them, and the status item's marker, but no dock
// type: the window is an ordinary one that only stays in reach. Works on Qt's own xcb
// connection; on any other platform it does nothing. The atoms it names are
// asked for once, together, and kept with the role for that connection.

#include "platform/StatusWindowRole.h"

#include <memory>

struct xcb_connection_t;

namespace pierlane {

class X11StatusWindowRole : public StatusWindowRole {
public:
    X11StatusWindowRole();
    ~X11StatusWindowRole() override;

    void apply(QWindow& window) override;

private:
    struct Atoms;
    const Atoms& atoms(xcb_connection_t* connection);

    std::unique_ptr<Atoms> m_atoms;
};

} // namespace pierlane
