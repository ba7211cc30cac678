/*
 * Opens a connection of its own to an X server, puts windows on it with chosen naming properties
 * and plays the application's part when a window is asked to close. The constructor connects and
 * looks up the atoms that the later calls use, so ready() has to hold before windows are made.
 * Requests leave through the same connection on which close messages come back. Nothing reads
 * those messages in the background: the owner has to call handleEvents() repeatedly, and
 * closeRequests then tells which windows were asked.
 */
#pragma once

// Application windows made by the test's own X client, named as applications
// name them, that follow WM_DELETE_WINDOW by destroying themselves as a
// well-behaved application would.

#include <QByteArray>
#include <QList>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace pierlane::testsupport {

// The windows live as long as this object: the X server destroys a client's windows when its
// connection closes, which the destructor does.
class X11AppClient {
public:
    struct Spec {
        // Written to _NET_WM_PID even when left at 0, unlike the optional names below.
        quint32 pid = 0;
        std::optional<QString> netName;       // _NET_WM_NAME (UTF-8)
        std::optional<QByteArray> latin1Name; // WM_NAME
        const char* machine = "thishost";     // WM_CLIENT_MACHINE; none when null
        // A splash screen: the window manager lets the user only move it.
        bool splash = false;
        // WM_CLASS instance and class; none when the instance is null.
        const char* instance = nullptr;
        const char* wmClass = nullptr;
    };

    explicit X11AppClient(const QString& display)
    {
        const QByteArray name = display.toLocal8Bit();
        // Also stores the screen number from the display name, so ":5.1" gives 1. xcb_connect
        // returns an object even on failure, which is why the destructor disconnects without a
        // null check.
        m_xcb = xcb_connect(name.constData(), &m_screen);
        if (xcb_connection_has_error(m_xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        // The setup lists screens in order and has no lookup by index, so the iterator is stepped
        // m_screen times.
        for (int i = 0; i < m_screen && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_visual = screens.data->root_visual;
        m_ready = xcb_ewmh_init_atoms_replies(&m_ewmh, xcb_ewmh_init_atoms(m_xcb, &m_ewmh), nullptr) != 0;
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
    }

    ~X11AppClient()
    {
        // The EWMH data is released before the connection it refers to is closed.
        if (m_ready)
            xcb_ewmh_connection_wipe(&m_ewmh);
        xcb_disconnect(m_xcb);
    }

    X11AppClient(const X11AppClient&) = delete;
    X11AppClient& operator=(const X11AppClient&) = delete;

    // False after a failed connection too, since the constructor then returns with the defaults in
    // place.
    bool ready() const { return m_ready && m_protocols != XCB_ATOM_NONE && m_delete != XCB_ATOM_NONE; }

    xcb_window_t createWindow(const Spec& spec)
    {
        // The id is chosen on the client side, so it can be used in the following requests without
        // waiting for the server.
        const xcb_window_t window = xcb_generate_id(m_xcb);
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, window, m_root, 50, 50, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, 0, nullptr);
        if (spec.instance) {
            // WM_CLASS is two strings, each ended by a zero byte: "xterm" and "XTerm" give 5 + 1 +
            // 5 + 1 = 12 bytes. The size is taken from the array because strlen would stop at the
            // first zero.
            const QByteArray value = QByteArray(spec.instance) + '\0' + QByteArray(spec.wmClass) + '\0';
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                uint32_t(value.size()), value.constData());
        }
        if (spec.machine)
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING,
                                8, uint32_t(std::strlen(spec.machine)), spec.machine);
        // Announces that the window understands WM_DELETE_WINDOW. Every window gets this, a splash
        // screen included, so a window that is not closed was not left out for lack of the
        // protocol.
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, m_protocols, XCB_ATOM_ATOM, 32, 1, &m_delete);
        if (spec.netName)
            setTitle(window, *spec.netName);
        if (spec.latin1Name)
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                uint32_t(spec.latin1Name->size()), spec.latin1Name->constData());
        if (spec.splash)
            xcb_ewmh_set_wm_window_type(&m_ewmh, window, 1, &m_ewmh._NET_WM_WINDOW_TYPE_SPLASH);
        xcb_ewmh_set_wm_pid(&m_ewmh, window, spec.pid);
        // Mapping comes after the properties, because a window manager reads them when it takes
        // over a newly mapped window.
        xcb_map_window(m_xcb, window);
        xcb_flush(m_xcb);
        return window;
    }

    xcb_window_t createWindow(quint32 pid, const char* instance, const char* wmClass, const QString& title,
                              const char* machine)
    {
        Spec spec;
        spec.pid = pid;
        spec.instance = instance;
        spec.wmClass = wmClass;
        // Always sets a title, even an empty one; a window without _NET_WM_NAME needs the Spec
        // overload.
        spec.netName = title;
        spec.machine = machine;
        return createWindow(spec);
    }

    void setTitle(xcb_window_t window, const QString& title)
    {
        const QByteArray text = title.toUtf8();
        xcb_ewmh_set_wm_name(&m_ewmh, window, uint32_t(text.size()), text.constData());
        xcb_flush(m_xcb);
    }

    void moveToDesktop(xcb_window_t window, uint32_t desktop)
    {
        // Only a message to the window manager, which moves the window later or not at all.
        xcb_ewmh_request_change_wm_desktop(&m_ewmh, m_screen, window, desktop, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(m_xcb);
    }

    std::optional<uint32_t> currentDesktop()
    {
        uint32_t desktop = 0;
        // Waits for the server's answer; there is no value when the property cannot be read, for
        // example because no window manager has set it.
        if (!xcb_ewmh_get_current_desktop_reply(&m_ewmh, xcb_ewmh_get_current_desktop(&m_ewmh, m_screen), &desktop,
                                                nullptr))
            return std::nullopt;
        return desktop;
    }

    // Answers what reached the windows: a close request destroys the window.
    void handleEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            // The top bit marks events sent by another client with SendEvent, as close requests
            // are. Without the mask 33 (XCB_CLIENT_MESSAGE) would arrive as 161 and be missed.
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == m_protocols && message->data.data32[0] == m_delete) {
                    // The id is kept here after the window itself is destroyed.
                    closeRequests.append(message->window);
                    xcb_destroy_window(m_xcb, message->window);
                    xcb_flush(m_xcb);
                }
            }
            std::free(event);
        }
    }

    // The windows asked to close, in order.
    QList<xcb_window_t> closeRequests;

private:
    xcb_atom_t atom(const char* name)
    {
        // Stays XCB_ATOM_NONE when no reply comes, which ready() checks for. The 0 passed below
        // makes the server create a name it does not know yet.
        xcb_atom_t result = XCB_ATOM_NONE;
        if (xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(std::strlen(name)), name), nullptr)) {
            result = reply->atom;
            std::free(reply);
        }
        return result;
    }

    xcb_connection_t* m_xcb = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    int m_screen = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_visualid_t m_visual = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
    bool m_ready = false;
};

} // namespace pierlane::testsupport
