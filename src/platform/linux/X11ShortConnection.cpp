/*
 * Wraps an xcb connection whose waits end at a deadline instead of blocking for as long as the
 * server takes. Requests are queued by xcb, flushed when a caller starts to wait, and answered
 * through waitForReply() or event(), which both look at what xcb already holds and sleep in
 * waitReadable() only when there is nothing. The deadline is shared by all waits until
 * renewBudget() moves it, so several requests spend one budget together. The atom and property
 * helpers build on this and give None or nothing when no answer comes.
 */
#include "platform/linux/X11ShortConnection.h"

// xcb_poll_for_reply: the non-blocking reply read for requests of any kind.
#include <xcb/xcbext.h>

#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace pierlane {

X11ShortConnection::X11ShortConnection(const QString& displayName, std::chrono::milliseconds budget)
{
    const QByteArray local = displayName.toLocal8Bit();
    int screen = 0;
    // A null name makes xcb use $DISPLAY. `screen` receives the screen number in the name: ":0.1"
    // gives 1, so the loop below steps once to reach the second root.
    m_xcb = xcb_connect(local.isEmpty() ? nullptr : local.constData(), &screen);
    // The deadline starts once the server has answered the connection setup.
    m_deadline = std::chrono::steady_clock::now() + budget;
    if (xcb_connection_has_error(m_xcb))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem > 0)
        m_root = screens.data->root;
}

X11ShortConnection::~X11ShortConnection()
{
    // xcb_connect never answers null; a failed connection is still freed here.
    xcb_disconnect(m_xcb);
}

bool X11ShortConnection::usable() const
{
    return isOpen() && !m_missedDeadline && !xcb_connection_has_error(m_xcb);
}

// Checks without waiting, as the poll has a zero timeout. Events found here are thrown away, so it
// must not be called while one is still expected; replies stay queued in xcb for their own
// waitForReply().
bool X11ShortConnection::stillConnected()
{
    if (!usable())
        return false;
    pollfd socket{xcb_get_file_descriptor(m_xcb), POLLIN, 0};
    if (::poll(&socket, 1, 0) > 0) {
        if (socket.revents & (POLLHUP | POLLERR | POLLNVAL))
            return false;
        // Whatever arrived unasked is read, which also tells a closed socket.
        while (xcb_generic_event_t* unasked = xcb_poll_for_event(m_xcb))
            std::free(unasked);
    }
    return !xcb_connection_has_error(m_xcb);
}

// Moves the deadline only. A connection that has missed one stays marked in m_missedDeadline and
// is still not usable().
void X11ShortConnection::renewBudget(std::chrono::milliseconds budget)
{
    m_deadline = std::chrono::steady_clock::now() + budget;
}

// Gives the reply to the request numbered `sequence`, which the caller must free, or null on a
// server error, a broken connection or a missed deadline.
void* X11ShortConnection::waitForReply(unsigned int sequence)
{
    // Without the flush the request could still sit in xcb's output buffer, and the wait would be
    // for an answer to something never sent.
    if (!isOpen() || xcb_connection_has_error(m_xcb) || xcb_flush(m_xcb) <= 0)
        return nullptr;
    for (;;) {
        void* answer = nullptr;
        // A request the server refused also counts as answered: `answer` then stays null and the
        // error is freed here.
        xcb_generic_error_t* error = nullptr;
        // Reads whatever has arrived without blocking.
        if (xcb_poll_for_reply(m_xcb, sequence, &answer, &error)) {
            std::free(error);
            return answer;
        }
        if (!waitReadable())
            return nullptr;
    }
}

// True means look again, not that data is there: a poll that times out or is interrupted by a
// signal returns true as well, and the next call finds the deadline passed or sleeps for what is
// left.
bool X11ShortConnection::waitReadable()
{
    if (xcb_connection_has_error(m_xcb))
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than one millisecond left already counts as missed.
    if (left.count() <= 0) {
        m_missedDeadline = true;
        return false;
    }
    pollfd readable{xcb_get_file_descriptor(m_xcb), POLLIN, 0};
    return !(::poll(&readable, 1, int(left.count())) < 0 && errno != EINTR);
}

X11ShortConnection::ReplyPointer<xcb_generic_event_t> X11ShortConnection::event()
{
    if (!isOpen() || xcb_connection_has_error(m_xcb) || xcb_flush(m_xcb) <= 0)
        return nullptr;
    // The queue comes before the sleep because xcb may have read events off the socket while
    // fetching a reply; poll() would not report those again.
    for (;;) {
        if (xcb_generic_event_t* next = xcb_poll_for_event(m_xcb))
            return ReplyPointer<xcb_generic_event_t>(next);
        if (!waitReadable())
            return nullptr;
    }
}

xcb_atom_t X11ShortConnection::existingAtom(const char* name)
{
    if (!isOpen())
        return XCB_ATOM_NONE;
    // The 1 asks for the atom only if it exists, so an unknown name answers None and creates
    // nothing on the server.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_xcb, 1, uint16_t(std::strlen(name)), name);
    const auto answer = reply<xcb_intern_atom_reply_t>(cookie.sequence);
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t X11ShortConnection::atom(const QByteArray& name)
{
    if (!isOpen())
        return XCB_ATOM_NONE;
    // The 0 creates the atom when the name is new, so None here means that no answer came.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_xcb, 0, uint16_t(name.size()), name.constData());
    const auto answer = reply<xcb_intern_atom_reply_t>(cookie.sequence);
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray X11ShortConnection::atomName(xcb_atom_t atom)
{
    if (!isOpen() || atom == XCB_ATOM_NONE)
        return {};
    const auto answer = reply<xcb_get_atom_name_reply_t>(xcb_get_atom_name(m_xcb, atom).sequence);
    if (!answer)
        return {};
    return QByteArray(xcb_get_atom_name_name(answer.get()), xcb_get_atom_name_name_length(answer.get()));
}

std::optional<std::vector<quint32>> X11ShortConnection::property32(xcb_window_t window, xcb_atom_t property,
                                                                   xcb_atom_t type, quint32 limit)
{
    // The result has one entry for each property asked for, so front() is there even when the read
    // failed.
    return std::move(properties32(window, {property}, type, limit).front());
}

std::vector<std::optional<std::vector<quint32>>>
X11ShortConnection::properties32(xcb_window_t window, const std::vector<xcb_atom_t>& properties, xcb_atom_t type,
                                 quint32 limit)
{
    // Entry i belongs to properties[i] and stays empty when that property is None, missing, of
    // another type or unanswered. A property that exists with no items gives an empty vector
    // instead.
    std::vector<std::optional<std::vector<quint32>>> values(properties.size());
    if (!isOpen() || window == XCB_WINDOW_NONE)
        return values;
    // Every request goes out before the first answer is waited for: the
    // server answers them together, and the reader sleeps once.
    std::vector<std::optional<xcb_get_property_cookie_t>> cookies;
    cookies.reserve(properties.size());
    for (const xcb_atom_t property : properties) {
        if (property == XCB_ATOM_NONE)
            cookies.emplace_back();
        else
            cookies.emplace_back(xcb_get_property(m_xcb, 0, window, property, type, 0, limit));
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        if (!cookies[i])
            continue;
        const auto answer = reply<xcb_get_property_reply_t>(cookies[i]->sequence);
        // A missing property answers type None; one of another type answers
        // its own type and no value.
        if (!answer || answer->type != type || answer->format != 32)
            continue;
        // `limit` counts 32-bit items while the length is in bytes: 12 bytes give 3 values. A
        // property longer than the limit is cut to its first items without notice.
        const int count = xcb_get_property_value_length(answer.get()) / 4;
        const auto* first = static_cast<const quint32*>(xcb_get_property_value(answer.get()));
        values[i] = std::vector<quint32>(first, first + count);
    }
    return values;
}

} // namespace pierlane
