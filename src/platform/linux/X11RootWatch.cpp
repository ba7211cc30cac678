#include "platform/linux/X11RootWatch.h"

namespace pierlane {

X11RootConnection::~X11RootConnection()
{
    if (notifier) {
        // The owner may close inside a receiver of this notifier's signal.
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
    if (xcb) {
        xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(xcb);
    }
}

bool X11RootConnection::open(const QString& displayName)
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
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &ewmh);
    if (!xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb = connection;
    root = screens.data->root;

    // Event masks are kept per client: this does not disturb anyone else's.
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(xcb, root, XCB_CW_EVENT_MASK, mask);
    xcb_flush(xcb);
    notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb), QSocketNotifier::Read);
    return true;
}

std::optional<quint64> X11RootConnection::readCurrentDesktop()
{
    if (broken())
        return std::nullopt;
    uint32_t desktop = 0;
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
