#pragma once

// What the screen of a test's X server shows, read from the root window with
// a connection of the test's own (on a server with no compositing manager
// this is what a user sees), and a plain colour for the root's own
// background, so that a window that leaves pixels black stands out from the
// desktop around it.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pierlane::testsupport {

class RootPicture {
public:
    explicit RootPicture(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~RootPicture() { xcb_disconnect(m_connection); }
    RootPicture(const RootPicture&) = delete;
    RootPicture& operator=(const RootPicture&) = delete;

    bool ready() const { return m_screen && m_screen->root_depth == 24; }

    // Paints the root's background in `colour` (a 24-bit TrueColor screen).
    void setBackground(QRgb colour)
    {
        if (!ready())
            return;
        const uint32_t pixel = colour & 0xffffffu;
        xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_connection, 0, m_screen->root, 0, 0, 0, 0);
        xcb_flush(m_connection);
    }

    // The screen's pixels in `area` (root coordinates), opaque; a null image
    // when they cannot be read.
    QImage grab(const QRect& area) const
    {
        if (!ready() || area.isEmpty())
            return {};
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(area.x()),
                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr);
        if (!reply)
            return {};
        QImage image;
        const int length = xcb_get_image_data_length(reply);
        if (length >= area.width() * area.height() * 4) {
            image = QImage(area.size(), QImage::Format_RGB32);
            const auto* data = xcb_get_image_data(reply);
            const int stride = length / area.height();
            for (int y = 0; y < area.height(); ++y)
                std::memcpy(image.scanLine(y), data + y * stride, std::size_t(area.width()) * 4);
        }
        std::free(reply);
        return image;
    }

    // How many pixels of `image` are exactly `colour` (its alpha aside).
    static int count(const QImage& image, QRgb colour)
    {
        int found = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                found += (line[x] & 0xffffffu) == (colour & 0xffffffu) ? 1 : 0;
        }
        return found;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

// A window's frame in root coordinates, read with a connection of its own;
// an empty rectangle when it cannot be read.
inline QRect rootFrame(const QString& display, xcb_window_t window)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    QRect frame;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        if (geometry && origin)
            frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(origin);
    }
    xcb_disconnect(connection);
    return frame;
}

} // namespace pierlane::testsupport
