#pragma once

// The dock role on X11: Qt's xcb window is told its type is DOCK (Qt writes
// _NET_WM_WINDOW_TYPE itself whenever the window's flags change, so the type
// must go through Qt), and the unmapped window gets _NET_WM_STATE ABOVE,
// SKIP_TASKBAR and SKIP_PAGER (Qt merges these with its own states when it
// maps the window), the panel marker and its desktop: 0xFFFFFFFF with STICKY
// for every desktop, or the current one (_NET_CURRENT_DESKTOP of its root)
// without STICKY for the active-desktop placement. A shown window changes
// desktop through the _NET_WM_DESKTOP and _NET_WM_STATE client messages to
// the root, as the window manager owns those properties of a managed window.
// A window withdrawn a moment ago is first left to the window manager until
// it has let the window go (at most half a second), so that its clean-up
// does not erase the new properties. The input focus is refused by the
// window's own flags (Qt::WindowDoesNotAcceptFocus writes WM_HINTS input
// false); only while one of its text fields is edited does the keyboard
// hand-off (X11WindowKeyboardFocus) let it take the keyboard. The edge the
// panel keeps is its strut (_NET_WM_STRUT_PARTIAL, and _NET_WM_STRUT for
// older window managers), in pixels measured from the root window's edges,
// removed when the edge is given back.
//
// Works on Qt's own xcb connection; on any other platform it does nothing.
// The atoms it names are asked for once, together, on the first call that
// needs them, and kept with the role for that connection, which lives as long
// as the application.

#include "platform/DockWindowRole.h"

#include <memory>

struct xcb_connection_t;

namespace pierlane {

class X11DockWindowRole : public DockWindowRole {
public:
    X11DockWindowRole();
    ~X11DockWindowRole() override;

    void apply(QWindow& window) override;
    void setPlacement(QWindow& window, DockDesktopPlacement placement) override;
    std::optional<quint32> desktop(QWindow& window) override;
    void reserveEdge(QWindow& window, const std::optional<QRect>& frame) override;

private:
    struct Atoms;
    // The atoms for `connection`, asked for when there are none for it yet.
    const Atoms& atoms(xcb_connection_t* connection);

    std::unique_ptr<Atoms> m_atoms;
};

} // namespace pierlane
