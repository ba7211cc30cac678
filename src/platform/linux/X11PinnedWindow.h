#pragma once

// The window-manager hints our always-present windows share (the dock panel,
// the status button): kept above ordinary windows, shown on every desktop
// (_NET_WM_DESKTOP 0xFFFFFFFF and STICKY) or on one, left out of taskbars
// and pagers.
// They are written on the unmapped window; Qt merges the states with its own
// when it maps the window. A window withdrawn a moment ago is first left to
// the window manager until it has let the window go (at most half a second),
// so that its clean-up of the old mapping does not erase the new properties.

#include <QList>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

class QWindow;

namespace pierlane {

// The desktop number of a window on every desktop.
inline constexpr uint32_t pinnedWindowEveryDesktopNumber = 0xFFFFFFFFu;

// Qt's own connection to the X server; null when the application does not
// run on X.
xcb_connection_t* qtXcbConnection();

// Pins a window of this application on every desktop (as
// pinWindowOnEveryDesktop) over Qt's connection and flushes; returns that
// connection for further properties, or null when there is no X connection
// or the window has no native window yet.
xcb_connection_t* pinQtWindowOnEveryDesktop(QWindow& window);

// The atom for `name`, created when missing; XCB_ATOM_NONE without an answer.
xcb_atom_t pinnedWindowAtom(xcb_connection_t* connection, const char* name);
// The atoms for `names`, in their order, asked for together: one round trip
// to the server instead of one per name.
QList<xcb_atom_t> pinnedWindowAtoms(xcb_connection_t* connection, std::initializer_list<const char*> names);

// The atoms the pinned hints name. Asked for once by the object that writes
// the hints, for the connection it writes them on; interned atoms never
// change for the life of a connection.
struct PinnedWindowAtoms {
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t desktop = XCB_ATOM_NONE;
    xcb_atom_t sticky = XCB_ATOM_NONE;
    xcb_atom_t above = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;

    // The names, in the order fromAtoms takes their atoms.
    static constexpr std::array<const char*, 7> names = {
        "WM_STATE", "_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    // The atoms answered for `names`, starting at `first` in `atoms`.
    static PinnedWindowAtoms fromAtoms(const QList<xcb_atom_t>& atoms, qsizetype first = 0);
    // Whether the server answered every name.
    bool complete() const;
};

// The atoms for `names`, in their order, asked for together.
QList<xcb_atom_t> pinnedWindowAtoms(xcb_connection_t* connection, const QList<const char*>& names);

// The pinned hints' atoms and those of an owner's own names, asked for
// together: `own` in the order of the names; `complete` when the server
// answered every name (a role keeps only a complete answer and asks again
// otherwise).
struct PinnedWindowAtomsWithOwn {
    PinnedWindowAtoms pinned;
    QList<xcb_atom_t> own;
    bool complete = false;
};
PinnedWindowAtomsWithOwn pinnedWindowAtomsWithOwn(xcb_connection_t* connection,
                                                  std::initializer_list<const char*> ownNames);

// The root window of the screen `window` is on (the first screen's when the
// server does not answer).
xcb_window_t rootOfWindow(xcb_connection_t* connection, xcb_window_t window);

// Asks the window manager on `root` to activate `window` on the user's behalf
// (_NET_ACTIVE_WINDOW with the pager's source, which window managers honour
// for a request the user made), at the server time `timestamp`, with
// `current` the window active now (XCB_WINDOW_NONE when unknown).
void requestWindowActivation(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeAtom,
                             xcb_window_t window, uint32_t timestamp, xcb_window_t current);

// Sets a 32-bit CARDINAL property to one value.
void writePinnedWindowCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                               uint32_t value);

// Writes the pinned states and the all-desktops desktop on `window`.
// `windowShown` says whether Qt shows the window right now; a hidden one is
// first waited for until the window manager has let it go.
void pinWindowOnEveryDesktop(xcb_connection_t* connection, xcb_window_t window, bool windowShown);

// The same with a desktop of choice: 0xFFFFFFFF (every desktop, with STICKY)
// or one desktop (without STICKY); none leaves the desktop to the window
// manager, which maps a window without one on the current desktop.
void pinWindowOnDesktop(xcb_connection_t* connection, xcb_window_t window, std::optional<uint32_t> desktop,
                        bool windowShown);

// The reads the pinned hints are merged with, asked for before their answers
// are waited for, so that other requests can go out with them: the window's
// WM_STATE (for a hidden window, which may still be let go) and its
// _NET_WM_STATE. Each one is either passed to pinWindowOnDesktop or
// discarded.
class PinnedWindowReads {
public:
    PinnedWindowReads(xcb_connection_t* connection, const PinnedWindowAtoms& atoms, xcb_window_t window,
                      bool windowShown);
    ~PinnedWindowReads();
    PinnedWindowReads(const PinnedWindowReads&) = delete;
    PinnedWindowReads& operator=(const PinnedWindowReads&) = delete;

private:
    friend void pinWindowOnDesktop(xcb_connection_t*, const PinnedWindowAtoms&, xcb_window_t, PinnedWindowReads&,
                                   std::optional<uint32_t>);
    xcb_connection_t* m_connection;
    std::optional<xcb_get_property_cookie_t> m_wmState;
    std::optional<xcb_get_property_cookie_t> m_states;
};

// pinWindowOnDesktop with the atoms given and the window's own properties
// asked for already in `reads`, which this collects.
void pinWindowOnDesktop(xcb_connection_t* connection, const PinnedWindowAtoms& atoms, xcb_window_t window,
                        PinnedWindowReads& reads, std::optional<uint32_t> desktop);

// Asks the window manager to move a managed (mapped) window to `desktop`
// (0xFFFFFFFF: every desktop) and to set or clear its STICKY state to match.
void moveMappedWindowToDesktop(xcb_connection_t* connection, const PinnedWindowAtoms& atoms, xcb_window_t root,
                               xcb_window_t window, uint32_t desktop);

// A 32-bit CARDINAL property's first value (none when it is missing), asked
// for and collected later, so that other requests can go out before its
// answer is waited for; discarded when never collected.
class PendingPinnedCardinal {
public:
    // Answers none.
    PendingPinnedCardinal() = default;
    // Asks for `property` of `window` (none when the atom is XCB_ATOM_NONE).
    PendingPinnedCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
    ~PendingPinnedCardinal();
    PendingPinnedCardinal(const PendingPinnedCardinal&) = delete;
    PendingPinnedCardinal& operator=(const PendingPinnedCardinal&) = delete;

    // The first value, waiting for the answer; none when missing. Once only.
    std::optional<uint32_t> take();

private:
    xcb_connection_t* m_connection = nullptr;
    std::optional<xcb_get_property_cookie_t> m_cookie;
};

} // namespace pierlane
