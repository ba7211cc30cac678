#include "platform/linux/X11RootWatch.h"

namespace pierlane {

std::optional<X11RootWatch> watchRootProperties(const QString& displayName, xcb_ewmh_connection_t& ewmh)
{
    const QByteArray name = displayName.toLocal8Bit();
    X11RootWatch watch;
    watch.xcb = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &watch.screen);
    if (xcb_connection_has_error(watch.xcb)) {
        xcb_disconnect(watch.xcb);
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(watch.xcb));
    for (int i = 0; i < watch.screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(watch.xcb);
        return std::nullopt;
    }
    watch.root = screens.data->root;

    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(watch.xcb, &ewmh);
    if (!xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr)) {
        xcb_disconnect(watch.xcb);
        return std::nullopt;
    }

    // Event masks are kept per client: this does not disturb anyone else's.
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(watch.xcb, watch.root, XCB_CW_EVENT_MASK, mask);
    xcb_flush(watch.xcb);
    return watch;
}

} // namespace pierlane
