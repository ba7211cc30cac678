/*
 * Brings up a connection to a display in stages: the screen's root, the atoms, the event selection
 * and the notifier. The atoms come through X11EwmhAtoms when the caller passes one, which spares
 * later connections under the same display name the round trips. The xcb member is set only after
 * the last step that can fail, so a null xcb tells the destructor that there is nothing to wipe or
 * disconnect. The two readers need a successful open first.
 */
#include "platform/linux/X11RootWatch.h"

#include <algorithm>
#include <cstdlib>

namespace pierlane {

X11RootConnection::~X11RootConnection()
{
    // Switched off before the disconnect below closes the descriptor it watches; the deletion
    // itself waits for the event loop.
    if (notifier) {
        // The owner may close inside a receiver of this notifier's signal.
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
    if (xcb) {
        // Frees the two per-screen arrays, which is why each connection needs its own copies of
        // them.
        xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(xcb);
    }
}

namespace {

bool readAtoms(xcb_connection_t* connection, xcb_ewmh_connection_t& ewmh)
{
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &ewmh);
    return xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
}

} // namespace

bool X11EwmhAtoms::initialize(const QString& displayName, xcb_connection_t* connection, xcb_ewmh_connection_t& ewmh)
{
    // Held during the reading too: a second connection opened meanwhile waits, then finds the
    // atoms kept.
    const std::lock_guard lock(m_lock);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int screens = xcb_setup_roots_length(setup);
    // One display is kept at a time, under the name as given: after ":0", a call for ":1" reads
    // anew and replaces it. The screen count matters because there is one _NET_WM_CM_Sn atom per
    // screen.
    if (!m_display || *m_display != displayName || int(m_managers.size()) != screens) {
        if (!readAtoms(connection, ewmh))
            return false;
        // Kept without what belongs to that connection: its screens are
        // its own setup's, and go with it.
        m_display = displayName;
        m_atoms = ewmh;
        m_atoms.connection = nullptr;
        m_atoms.screens = nullptr;
        m_atoms._NET_WM_CM_Sn = nullptr;
        m_managers.assign(ewmh._NET_WM_CM_Sn, ewmh._NET_WM_CM_Sn + ewmh.nb_screens);
        return true;
    }
    // What xcb_ewmh_init_atoms sets up, with the atoms known: the arrays are
    // allocated as it allocates them, for xcb_ewmh_connection_wipe to free.
    ewmh = m_atoms;
    ewmh.connection = connection;
    ewmh.nb_screens = screens;
    ewmh.screens = static_cast<xcb_screen_t**>(std::malloc(sizeof(xcb_screen_t*) * size_t(screens)));
    ewmh._NET_WM_CM_Sn = static_cast<xcb_atom_t*>(std::malloc(sizeof(xcb_atom_t) * size_t(screens)));
    if (!ewmh.screens || !ewmh._NET_WM_CM_Sn) {
        std::free(ewmh.screens);
        std::free(ewmh._NET_WM_CM_Sn);
        ewmh = {};
        return false;
    }
    int index = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup); it.rem > 0 && index < screens;
         xcb_screen_next(&it))
        ewmh.screens[index++] = it.data;
    std::copy(m_managers.begin(), m_managers.end(), ewmh._NET_WM_CM_Sn);
    return true;
}

bool X11RootConnection::open(const QString& displayName, X11EwmhAtoms* atoms)
{
    const QByteArray name = displayName.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    // The screen number lies past the last root, so there is no root window to follow.
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return false;
    }
    if (!(atoms ? atoms->initialize(displayName, connection, ewmh) : readAtoms(connection, ewmh))) {
        xcb_disconnect(connection);
        return false;
    }
    xcb = connection;
    root = screens.data->root;

    // Event masks are kept per client: this does not disturb anyone else's.
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(xcb, root, XCB_CW_EVENT_MASK, mask);
    // Nothing here waits for an answer, so without the flush the selection could sit in the output
    // buffer.
    xcb_flush(xcb);
    notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb), QSocketNotifier::Read);
    return true;
}

std::optional<quint64> X11RootConnection::readCurrentDesktop()
{
    if (broken())
        return std::nullopt;
    uint32_t desktop = 0;
    // Blocks for the answer. Events that arrive meanwhile are queued inside xcb, where the
    // notifier, which watches the socket, does not see them.
    if (!xcb_ewmh_get_current_desktop_reply(&ewmh, xcb_ewmh_get_current_desktop(&ewmh, screen), &desktop, nullptr))
        return std::nullopt;
    return quint64(desktop);
}

xcb_window_t X11RootConnection::readActive()
{
    if (broken())
        return XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &window, nullptr))
        return XCB_WINDOW_NONE;
    return window;
}

} // namespace pierlane
