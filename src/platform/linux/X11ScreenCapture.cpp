#include "platform/linux/X11ScreenCapture.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace pierlane {

namespace {

// One connection for one question, closed on every path.
class Display {
public:
    explicit Display(const QString& name)
    {
        const QByteArray local = name.toLocal8Bit();
        int screen = 0;
        m_xcb = xcb_connect(local.isEmpty() ? nullptr : local.constData(), &screen);
        if (xcb_connection_has_error(m_xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < screen && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem > 0)
            m_root = screens.data->root;
    }
    ~Display() { xcb_disconnect(m_xcb); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool isOpen() const { return m_root != XCB_WINDOW_NONE; }
    xcb_connection_t* xcb() const { return m_xcb; }
    xcb_window_t root() const { return m_root; }

private:
    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

} // namespace

X11ScreenCapture::X11ScreenCapture(const QString& displayName)
    : m_displayName(displayName)
{
}

bool X11ScreenCapture::preflight()
{
    return Display(m_displayName).isOpen();
}

bool X11ScreenCapture::grabRootPixel(ScreenCaptureError* error)
{
    const Display display(m_displayName);
    if (!display.isOpen()) {
        if (error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
        return false;
    }
    const xcb_get_image_cookie_t cookie = xcb_get_image(display.xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, display.root(),
                                                        0, 0, 1, 1, ~0u);
    xcb_generic_error_t* failure = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(display.xcb(), cookie, &failure);
    const bool grabbed = reply && !failure && xcb_get_image_data_length(reply) > 0;
    std::free(reply);
    std::free(failure);
    if (!grabbed && error)
        *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
    return grabbed;
}

} // namespace pierlane
