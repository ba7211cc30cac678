#pragma once

// A bare X client for tests: it makes top-level windows and asks the window
// manager, as a pager would, to activate them and to put them in or out of
// full screen.

#include "support/TestEnvironment.h"

#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace pierlane::testsupport {

class X11TestClient {
public:
    explicit X11TestClient(const QString& display)
    {
        const QByteArray name = display.toLocal8Bit();
        m_xcb = xcb_connect(name.constData(), &m_screen);
        if (xcb_connection_has_error(m_xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < m_screen && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_visual = screens.data->root_visual;
        m_black = screens.data->black_pixel;
        m_ready = xcb_ewmh_init_atoms_replies(&m_ewmh, xcb_ewmh_init_atoms(m_xcb, &m_ewmh), nullptr) != 0;
    }

    ~X11TestClient()
    {
        if (m_ready)
            xcb_ewmh_connection_wipe(&m_ewmh);
        xcb_disconnect(m_xcb);
    }

    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    bool ready() const { return m_ready; }

    // A mapped top-level window owned by `pid`. Without `focusOnMap` it asks
    // the window manager not to give it the focus as it maps
    // (_NET_WM_USER_TIME 0), which openbox otherwise does or not depending on
    // how closely the map follows the last activation.
    xcb_window_t createWindow(const QRect& frame, quint32 pid, const char* title, bool focusOnMap = true)
    {
        const xcb_window_t window = xcb_generate_id(m_xcb);
        const uint32_t values[] = {m_black};
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, window, m_root, int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_visual, XCB_CW_BACK_PIXEL, values);
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(std::strlen(title)), title);
        xcb_ewmh_set_wm_pid(&m_ewmh, window, pid);
        if (!focusOnMap)
            xcb_ewmh_set_wm_user_time(&m_ewmh, window, 0);
        xcb_map_window(m_xcb, window);
        flush();
        return window;
    }

    // Sets WM_CLASS: the instance and class names, as Xlib programs do.
    void setClass(xcb_window_t window, const QByteArray& instance, const QByteArray& className)
    {
        const QByteArray value = instance + '\0' + className + '\0';
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(value.size()), value.constData());
        flush();
    }

    void activate(xcb_window_t window)
    {
        xcb_ewmh_request_change_active_window(&m_ewmh, m_screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        flush();
    }

    // The window manager's active window; XCB_WINDOW_NONE when there is none.
    xcb_window_t activeWindow()
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!xcb_ewmh_get_active_window_reply(&m_ewmh, xcb_ewmh_get_active_window(&m_ewmh, m_screen), &window,
                                              nullptr))
            return XCB_WINDOW_NONE;
        return window;
    }

    // Activates `window` and waits, nudging openbox, until it is the active
    // window: openbox carries out an activation only when it next wakes.
    bool activateAndWait(xcb_window_t window, int timeoutMs = 10000)
    {
        activate(window);
        return waitUntilHandled([&] { return activeWindow() == window; }, timeoutMs);
    }

    void setFullscreen(xcb_window_t window, bool on)
    {
        xcb_ewmh_request_change_wm_state(&m_ewmh, m_screen, window,
                                         on ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                         m_ewmh._NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        flush();
    }

    // openbox can leave a request that reached it during one of its own
    // round trips unhandled until the next event wakes it: touching a
    // property of the root window is such an event.
    void nudge()
    {
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_root, XCB_ATOM_CUT_BUFFER0, XCB_ATOM_STRING, 8, 0, "");
        flush();
    }

    // Waits, nudging openbox, until what it does on this client's requests
    // makes the condition hold.
    bool waitUntilHandled(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return waitUntil([&] {
            nudge();
            return condition();
        }, timeoutMs);
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_xcb, window);
        flush();
    }

    // The root's desktop and active window written directly, as a window
    // manager writes them; each is carried out by the server when it
    // returns. `desktop` none removes the property.
    void writeCurrentDesktop(std::optional<uint32_t> desktop)
    {
        if (desktop)
            xcb_ewmh_set_current_desktop(&m_ewmh, m_screen, *desktop);
        else
            xcb_delete_property(m_xcb, m_root, m_ewmh._NET_CURRENT_DESKTOP);
        sync();
    }
    void writeActiveWindow(xcb_window_t window)
    {
        xcb_ewmh_set_active_window(&m_ewmh, m_screen, window);
        sync();
    }

    // Returns once the server has carried out everything sent so far.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
        flush();
    }

private:
    void flush()
    {
        xcb_flush(m_xcb);
        // Nothing is read from this connection: drop what the server sends.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb))
            std::free(event);
    }

    xcb_connection_t* m_xcb = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    int m_screen = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_visualid_t m_visual = 0;
    uint32_t m_black = 0;
    bool m_ready = false;
};

} // namespace pierlane::testsupport
