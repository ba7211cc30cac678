/*
 * Holds one connection for both readings and keeps it only if the display answered and the
 * screen's root was found. state asks the server afresh on each call, while primaryButtonPresses
 * drains the queued events into a running total. Nothing here resets that total, so a caller gets
 * the presses of a span as the difference of two readings: 3 before and 5 after mean two presses.
 */
#include "platform/linux/X11PointerSampler.h"

#include "platform/linux/X11KeyGrabs.h"
#include "platform/linux/X11RawInput.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace pierlane {

struct X11PointerSampler::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    quint8 inputOpcode = 0;
    bool countsPresses = false;
    quint32 presses = 0;

    // xcb wants a failed connection disconnected too, so the constructor's early returns can
    // simply drop this object.
    ~Connection() { xcb_disconnect(xcb); }

    bool usable() const { return !xcb_connection_has_error(xcb); }

    bool selectRawPresses()
    {
        const std::optional<quint8> opcode = selectMasterRawInput(xcb, root, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
        if (!opcode)
            return false;
        inputOpcode = *opcode;
        return true;
    }

    void readPresses()
    {
        // The caller owns each event xcb hands out, so each is freed, counted or not.
        while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
            // The top bit marks an event sent by another client with SendEvent; with it masked
            // off, 0xA3 reads as 0x23, the generic event.
            if ((event->response_type & ~0x80) == XCB_GE_GENERIC) {
                const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                if (generic->extension == inputOpcode && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                    const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
                    if (press->detail == 1)
                        ++presses;
                }
            }
            std::free(event);
        }
    }
};

X11PointerSampler::X11PointerSampler(const QString& displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    int screen = 0;
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(connection->xcb))
        return;
    connection->root = X11KeyGrabs::rootOfScreen(connection->xcb, screen);
    if (connection->root == XCB_WINDOW_NONE)
        return;
    // A refused selection does not fail the construction, since state works without it.
    connection->countsPresses = connection->selectRawPresses();
    m_connection = std::move(connection);
}

X11PointerSampler::~X11PointerSampler() = default;

bool X11PointerSampler::countsPresses() const
{
    return m_connection && m_connection->countsPresses;
}

PointerSampler::State X11PointerSampler::state()
{
    State result;
    if (!m_connection || !m_connection->usable())
        return result;
    xcb_connection_t* const xcb = m_connection->xcb;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, m_connection->root), nullptr);
    if (reply) {
        // With the pointer on another screen the coordinates belong to that screen's root, so the
        // location stays unset; the button is read all the same.
        if (reply->same_screen)
            result.location = QPoint(reply->root_x, reply->root_y);
        result.primaryButtonDown = (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
        std::free(reply);
    }
    return result;
}

quint32 X11PointerSampler::primaryButtonPresses()
{
    // After the connection breaks the last total is still returned, so the count does not fall
    // back.
    if (!m_connection || !m_connection->usable() || !m_connection->countsPresses)
        return m_connection ? m_connection->presses : 0;
    // Events that came with earlier replies wait in the queue; the rest are
    // on the socket. Both are read without blocking.
    xcb_flush(m_connection->xcb);
    m_connection->readPresses();
    return m_connection->presses;
}

} // namespace pierlane
