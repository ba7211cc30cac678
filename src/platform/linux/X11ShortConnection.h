#pragma once

// One connection to an X display for one question (or, its deadline renewed,
// for one question after another), closed on every path. A reply is waited
// for only until the connection's deadline, so a display that stops answering
// turns into "no answer" instead of a hung reader. Safe from any thread:
// nothing is shared between connections, and one connection is used by one
// thread at a time.

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class X11ShortConnection {
public:
    static constexpr std::chrono::milliseconds defaultBudget{2000};

    // `displayName` like ":0"; empty means $DISPLAY. The budget covers every
    // reply this connection waits for.
    explicit X11ShortConnection(const QString& displayName, std::chrono::milliseconds budget = defaultBudget);
    ~X11ShortConnection();
    X11ShortConnection(const X11ShortConnection&) = delete;
    X11ShortConnection& operator=(const X11ShortConnection&) = delete;

    // True when the display accepted the connection and has a screen.
    bool isOpen() const { return m_root != XCB_WINDOW_NONE; }
    // Whether the connection can take another question: open, not broken,
    // and no reply ever outlived the deadline (a late reply would still be on
    // its way).
    bool usable() const;
    // Whether a connection kept between questions still reaches its server,
    // looked at without a round trip: a server that went away has closed
    // the socket.
    bool stillConnected();
    // Gives the next questions `budget` from now.
    void renewBudget(std::chrono::milliseconds budget);
    xcb_connection_t* xcb() const { return m_xcb; }
    // The root window of the connection's default screen.
    xcb_window_t root() const { return m_root; }

    struct FreeReply {
        void operator()(void* reply) const { std::free(reply); }
    };
    template <typename Reply>
    using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

    // The reply to the request numbered `sequence`; nothing after an X
    // error, a broken connection or the deadline.
    template <typename Reply>
    ReplyPointer<Reply> reply(unsigned int sequence)
    {
        return ReplyPointer<Reply>(static_cast<Reply*>(waitForReply(sequence)));
    }

    // The next event the connection receives; nothing after a broken
    // connection or the deadline.
    ReplyPointer<xcb_generic_event_t> event();

    // The atom for `name` (only if it exists already); XCB_ATOM_NONE when
    // there is none or no answer came.
    xcb_atom_t existingAtom(const char* name);
    // The atom for `name`, made when it does not exist yet; XCB_ATOM_NONE
    // when no answer came.
    xcb_atom_t atom(const QByteArray& name);
    // The name of `atom`; empty when it has none or no answer came.
    QByteArray atomName(xcb_atom_t atom);
    // Up to `limit` 32-bit values of a property of the given type (an empty
    // list when it is set with no values); nothing when the window or the
    // property is missing, or the type or format differ.
    std::optional<std::vector<quint32>> property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                   quint32 limit = 1);
    // The same for several properties of one window, asked for together and
    // so answered in one round trip; one entry per property, in order.
    std::vector<std::optional<std::vector<quint32>>> properties32(xcb_window_t window,
                                                                  const std::vector<xcb_atom_t>& properties,
                                                                  xcb_atom_t type, quint32 limit = 1);

private:
    void* waitForReply(unsigned int sequence);
    // Waits until the connection has something to read or the deadline
    // passed; false at the deadline or on a broken connection.
    bool waitReadable();

    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_missedDeadline = false;
};

} // namespace pierlane
