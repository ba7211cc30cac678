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
    QRect frame(xcb_window_t window) const
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QRect result;
        if (geometry && origin)
            result = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(origin);
        return result;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

} // namespace pierlane::testsupport
