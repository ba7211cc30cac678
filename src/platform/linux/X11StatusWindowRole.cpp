/*
 * Marks a window as the status window by writing properties over Qt's own xcb connection. apply()
 * fetches the atoms from a cache tied to that connection, pins the window, adds the marker and
 * flushes.
 */
#include "platform/linux/X11StatusWindowRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QWindow>

namespace pierlane {

struct X11StatusWindowRole::Atoms {
    // Null marks an incomplete set: apply() does not ask with a null connection, so the comparison
    // in atoms() fails and the names are requested again.
    xcb_connection_t* connection = nullptr;
    PinnedWindowAtoms pinned;
    xcb_atom_t marker = XCB_ATOM_NONE;
};

X11StatusWindowRole::X11StatusWindowRole() = default;
X11StatusWindowRole::~X11StatusWindowRole() = default;

const X11StatusWindowRole::Atoms& X11StatusWindowRole::atoms(xcb_connection_t* connection)
{
    if (m_atoms && m_atoms->connection == connection)
        return *m_atoms;
    const PinnedWindowAtomsWithOwn answered = pinnedWindowAtomsWithOwn(connection, {StatusWindowRole::markerName});
    auto atoms = std::make_unique<Atoms>();
    atoms->pinned = answered.pinned;
    atoms->marker = answered.own[0];
    // A name left without an answer is asked for again by the next call.
    atoms->connection = answered.complete ? connection : nullptr;
    m_atoms = std::move(atoms);
    return *m_atoms;
}

void X11StatusWindowRole::apply(QWindow& window)
{
    // winId() creates a native window when there is none, so the handle is tested before it is
    // called.
    xcb_connection_t* connection = window.handle() ? qtXcbConnection() : nullptr;
    if (!connection)
        return;
    const Atoms& atoms = this->atoms(connection);
    const auto id = xcb_window_t(window.winId());
    PinnedWindowReads reads(connection, atoms.pinned, id, window.isVisible());
    pinWindowOnDesktop(connection, atoms.pinned, id, reads, pinnedWindowEveryDesktopNumber);
    if (atoms.marker != XCB_ATOM_NONE)
        writePinnedWindowCardinal(connection, id, atoms.marker, StatusWindowRole::markerValue);
    xcb_flush(connection);
}

} // namespace pierlane
