#pragma once

// A connection of the test's own to an X display that reads what other
// clients put on their windows: atoms, 32-bit and text properties, the map
// state and override-redirect flag, and a window's frame on the screen.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace pierlane::testsupport {

class X11WindowReader {
public:
    explicit X11WindowReader(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (ok())
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~X11WindowReader() { xcb_disconnect(m_connection); }
    X11WindowReader(const X11WindowReader&) = delete;
    X11WindowReader& operator=(const X11WindowReader&) = delete;

    bool ok() const { return !xcb_connection_has_error(m_connection); }
    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // The 32-bit values of a property of `type` (of any type when it is
    // XCB_ATOM_ANY); none when it is missing or of another type.
    QList<quint32> values(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        QList<quint32> result;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1024), nullptr);
        if (reply && (type == XCB_ATOM_ANY || reply->type == type) && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count; ++i)
                result.append(data[i]);
        }
        std::free(reply);
        return result;
    }

    // The bytes of an 8-bit property of any type.
    QByteArray text(xcb_window_t window, const char* name) const
    {
        QByteArray result;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_ANY, 0, 1024), nullptr);
        if (reply && reply->format == 8)
            result = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply));
        std::free(reply);
        return result;
    }

    struct Attributes {
        bool overrideRedirect = false;
        bool viewable = false;
    };
    std::optional<Attributes> attributes(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        if (!reply)
            return std::nullopt;
        Attributes result{reply->override_redirect != 0, reply->map_state == XCB_MAP_STATE_VIEWABLE};
        std::free(reply);
        return result;
    }

    // The window's frame in root coordinates; empty when it cannot be read.
    // The size and the origin come from one moment of the server: both
    // requests are answered under a server grab, so a configure of the
    // window cannot land between them and pair the old size with the new
    // origin (or the other way round).
    QRect frame(xcb_window_t window) const
    {
        xcb_grab_server(m_connection);
        const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_connection, window);
        const xcb_translate_coordinates_cookie_t originCookie =
            xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
        xcb_ungrab_server(m_connection);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, geometryCookie, nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(m_connection, originCookie, nullptr);
        QRect result;
        if (geometry && origin)
            result = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(origin);
        return result;
    }

    // The window's parent; none when it cannot be read.
    xcb_window_t parent(xcb_window_t window) const
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        const xcb_window_t result = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return result;
    }

    // From now on this connection hears every configure of `window`
    // (StructureNotify, next to its owner's own selection); true once the
    // server has taken the selection.
    bool followConfigures(xcb_window_t window) const
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    // Each rectangle the server gave a followed `window` since the last call,
    // in order, relative to its parent: every state the window went through,
    // however briefly, not a sample of them. Events of other windows are
    // dropped.
    QList<QRect> configuredFrames(xcb_window_t window) const
    {
        QList<QRect> result;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                if (configure->window == window)
                    result.append(QRect(configure->x, configure->y, configure->width, configure->height));
            }
            std::free(event);
        }
        return result;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

} // namespace pierlane::testsupport
