/*
 * Lets a test see what a drag source offers and hands over. The constructor sets up the
 * connection, window and atoms, then starts the thread. From then on serve() passes client
 * messages to message() and the selection's answer to arrived(). A drag runs through enter,
 * positions answered with a status, drop, conversion request, answer and finished. The test
 * meanwhile polls the public getters; the offered names and the received bytes are shared with the
 * thread under one mutex, and the flags are atomic.
 */
#pragma once

// A drop target for tests on a private X server: a top-level window of the
// test's own, on a thread of its own, that speaks XDND as an ordinary program
// does. It accepts every drag as a copy and, only once the drop has come
// (not while the drag moves), asks the source for the data in one target
// (UTF8_STRING unless told otherwise), keeps the bytes it got and then tells
// the source that the drop is finished.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace pierlane::testsupport {

class XdndDropTarget {
public:
    // `title` names the window for the window manager.
    XdndDropTarget(const QString& display, const QRect& frame, const QByteArray& title,
                   QByteArray target = "UTF8_STRING")
        : m_targetName(std::move(target))
    {
        // xcb_connect returns an object even when it fails, so the error is asked for separately.
        // After a failure no thread runs and the flags stay false, but the destructor must still
        // disconnect.
        m_xcb = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_xcb))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_xcb);
        // The values must stand in the order of their mask bits: back pixel before event mask.
        // Client messages and selection answers need no bit here, as the server sends them to the
        // window's client regardless.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, m_root, int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.constData());
        // Where the test puts the window is where the window manager leaves it.
        const uint32_t hints[18] = {1u | 2u, uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()),
                                    uint32_t(frame.height())};
        // WM_NORMAL_HINTS is 18 words of 32 bits. The flags 1 and 2 mark position and size as
        // chosen by the user; the words not listed are zero.
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        m_aware = atom("XdndAware");
        m_enter = atom("XdndEnter");
        m_position = atom("XdndPosition");
        m_status = atom("XdndStatus");
        m_drop = atom("XdndDrop");
        m_finished = atom("XdndFinished");
        m_selection = atom("XdndSelection");
        m_copyAction = atom("XdndActionCopy");
        m_typeList = atom("XdndTypeList");
        m_target = atom(m_targetName);
        m_into = atom("PIERLANE_DROPPED");
        const uint32_t version = 5;
        // Sources look for this property to learn that the window takes drops, so it is set before
        // the window is mapped.
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_window, m_aware, XCB_ATOM_ATOM, 32, 1, &version);
        xcb_map_window(m_xcb, m_window);
        xcb_flush(m_xcb);
        // Started last: serve() uses the window and the atoms without waiting for them to be set.
        m_thread = std::thread([this] { serve(); });
    }
    ~XdndDropTarget()
    {
        // The order matters: the thread sees the flag after its poll of at most 20 ms, and the
        // connection may go only once nothing reads from it. After a failed connection there is no
        // thread to join.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_xcb);
    }
    // The thread holds a pointer to this object, and the connection has one owner.
    XdndDropTarget(const XdndDropTarget&) = delete;
    XdndDropTarget& operator=(const XdndDropTarget&) = delete;

    // The middle of the window on the screen, wherever the manager framed it.
    std::optional<QPoint> centre()
    {
        std::lock_guard lock(m_mutex);
        // A window manager may put the window inside a frame, so the geometry's own x and y could
        // be relative to that. Only the size is taken from it; the origin is translated to the
        // root. An origin of 100,50 and a size of 300x200 give 250,150. If either reply is missing
        // there is no point.
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_xcb, xcb_get_geometry(m_xcb, m_window), nullptr);
        xcb_translate_coordinates_reply_t* place =
            xcb_translate_coordinates_reply(m_xcb, xcb_translate_coordinates(m_xcb, m_window, m_root, 0, 0), nullptr);
        std::optional<QPoint> middle;
        if (geometry && place)
            middle = QPoint(place->dst_x + geometry->width / 2, place->dst_y + geometry->height / 2);
        std::free(geometry);
        std::free(place);
        return middle;
    }

    // Whether a drag has entered, and the targets its source offered.
    bool entered() const { return m_entered; }
    QList<QByteArray> offered() const
    {
        std::lock_guard lock(m_mutex);
        return m_offered;
    }
    bool dropped() const { return m_dropped; }
    // The bytes the source gave for the target after the drop; nothing until
    // it has answered, an empty array when it refused.
    std::optional<QByteArray> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    QByteArray atomName(xcb_atom_t value)
    {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_xcb, xcb_get_atom_name(m_xcb, value), nullptr);
        QByteArray name;
        // The name in the reply has no terminating zero, so its length is passed along.
        if (reply)
            name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        return name;
    }

    void send(xcb_window_t to, xcb_atom_t type, const uint32_t (&data)[5])
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = to;
        message.type = type;
        std::memcpy(message.data.data32, data, sizeof data);
        // With an empty event mask the server delivers the message to the client that created the
        // destination window.
        xcb_send_event(m_xcb, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_xcb);
    }

    void serve()
    {
        while (!m_stop) {
            // The timeout also serves events that xcb queued while reading a reply: they no longer
            // make the descriptor readable, yet are picked up within 20 ms.
            pollfd readable{xcb_get_file_descriptor(m_xcb), POLLIN, 0};
            ::poll(&readable, 1, 20);
            std::lock_guard lock(m_mutex);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
                // The top bit marks events sent by another client, as XDND's are: a client
                // message, 33, arrives as 161 and is 33 again after the mask.
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CLIENT_MESSAGE)
                    message(*reinterpret_cast<xcb_client_message_event_t*>(event));
                else if (type == XCB_SELECTION_NOTIFY)
                    arrived(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
                std::free(event);
            }
        }
    }

    void message(const xcb_client_message_event_t& message)
    {
        const uint32_t* data = message.data.data32;
        if (message.type == m_enter) {
            m_source = data[0];
            // Set before the list is filled, but serve() holds the mutex throughout, so offered()
            // called after entered() turns true waits for the whole list.
            m_entered = true;
            m_offered.clear();
            // The lowest bit says that the source has more than three types and lists them in a
            // property on its window; otherwise up to three stand in the message itself.
            if (data[1] & 1u) {
                xcb_get_property_reply_t* list = xcb_get_property_reply(
                    m_xcb, xcb_get_property(m_xcb, 0, m_source, m_typeList, XCB_ATOM_ATOM, 0, 4096), nullptr);
                if (list && list->format == 32) {
                    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
                    // The length is in bytes and an atom takes four: 20 bytes are 5 atoms.
                    for (int i = 0; i < xcb_get_property_value_length(list) / 4; ++i)
                        m_offered.append(atomName(atoms[i]));
                }
                std::free(list);
            } else {
                for (int i = 2; i < 5; ++i) {
                    if (data[i] != XCB_ATOM_NONE)
                        m_offered.append(atomName(data[i]));
                }
            }
        } else if (message.type == m_position) {
            // Accepted anywhere in the window, as a copy; more positions wanted.
            send(data[0], m_status, {m_window, 1u | 2u, 0, 0, m_copyAction});
        } else if (message.type == m_drop) {
            m_source = data[0];
            m_dropped = true;
            // data[2] is the drop's timestamp, which the request must carry. The answer comes
            // later as a selection notify, so dropped() can be true while received() is still
            // empty.
            xcb_convert_selection(m_xcb, m_window, m_selection, m_target, m_into, data[2]);
            xcb_flush(m_xcb);
        }
    }

    void arrived(const xcb_selection_notify_event_t& notice)
    {
        if (notice.requestor != m_window || notice.selection != m_selection)
            return;
        QByteArray bytes;
        if (notice.property != XCB_ATOM_NONE) {
            // Reads up to 4 MiB, as the length counts 32-bit units, and deletes the property once
            // it is read to the end.
            xcb_get_property_reply_t* value = xcb_get_property_reply(
                m_xcb, xcb_get_property(m_xcb, 1, m_window, m_into, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
            if (value)
                bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(value)),
                                   xcb_get_property_value_length(value));
            std::free(value);
        }
        // Set even without bytes, so a test can tell a refusal from an answer still to come. The
        // source then hears success and a copy, or zeros if nothing came.
        m_received = bytes;
        send(m_source, m_finished, {m_window, bytes.isEmpty() ? 0u : 1u, bytes.isEmpty() ? 0u : m_copyAction, 0, 0});
    }

    QByteArray m_targetName;
    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_window_t m_source = XCB_WINDOW_NONE;
    xcb_atom_t m_aware = XCB_ATOM_NONE, m_enter = XCB_ATOM_NONE, m_position = XCB_ATOM_NONE,
               m_status = XCB_ATOM_NONE, m_drop = XCB_ATOM_NONE,
               m_finished = XCB_ATOM_NONE, m_selection = XCB_ATOM_NONE, m_copyAction = XCB_ATOM_NONE,
               m_typeList = XCB_ATOM_NONE, m_target = XCB_ATOM_NONE, m_into = XCB_ATOM_NONE;
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    QList<QByteArray> m_offered;
    std::optional<QByteArray> m_received;
    // This and m_dropped stay true once set, also across a later drag.
    std::atomic<bool> m_entered{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace pierlane::testsupport
