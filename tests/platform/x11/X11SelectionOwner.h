#pragma once

// A CLIPBOARD owner for tests on a private X server: a client of the test's
// own, on a thread of its own, that answers each TARGETS request with the
// list it is given (or never answers), so that the target list can be as
// long or as odd as a hostile program would make it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace pierlane::testsupport {

inline xcb_atom_t internAtom(xcb_connection_t* xcb, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Owns the CLIPBOARD and answers each TARGETS request with `targets` (atom
// names), or never answers at all; a request for UTF8_STRING or STRING gets
// `text` (as it is, typed as asked) when one is given, in pieces (INCR) of
// `pieceSize` bytes when it is longer than that, other targets are refused.
class SelectionOwner {
public:
    SelectionOwner(const QString& display, const QList<QByteArray>& targets, bool answers = true,
                   std::optional<QByteArray> text = std::nullopt, qsizetype pieceSize = 0)
        : m_answers(answers)
        , m_text(std::move(text))
        , m_pieceSize(pieceSize)
    {
        m_xcb = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_xcb))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        m_window = xcb_generate_id(m_xcb);
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = internAtom(m_xcb, "CLIPBOARD");
        m_targetsAtom = internAtom(m_xcb, "TARGETS");
        m_utf8Atom = internAtom(m_xcb, "UTF8_STRING");
        m_incrAtom = internAtom(m_xcb, "INCR");
        m_stringAtom = internAtom(m_xcb, "STRING");
        // Asked all at once: 60,000 names one by one would take long.
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const QByteArray& name : targets)
            cookies.push_back(xcb_intern_atom(m_xcb, 0, uint16_t(name.size()), name.constData()));
        for (const xcb_intern_atom_cookie_t cookie : cookies) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_xcb, cookie, nullptr);
            m_targets.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
            std::free(reply);
        }
        xcb_set_selection_owner(m_xcb, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_xcb, xcb_get_selection_owner(m_xcb, m_clipboard), nullptr);
        m_owns = owner && owner->owner == m_window;
        std::free(owner);
        m_thread = std::thread([this] { serve(); });
    }
    ~SelectionOwner()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_xcb);
    }
    bool owns() const { return m_owns; }
    int requests() const { return m_requests; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd readable{xcb_get_file_descriptor(m_xcb), POLLIN, 0};
            ::poll(&readable, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                    nextPiece(*reinterpret_cast<xcb_property_notify_event_t*>(event));
                std::free(event);
            }
        }
    }
    void answer(const xcb_selection_request_event_t& request)
    {
        const bool targets = request.target == m_targetsAtom;
        const bool text = m_text && (request.target == m_utf8Atom || request.target == m_stringAtom);
        if (targets) {
            ++m_requests;
            if (!m_answers)
                return;
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM,
                                32, uint32_t(m_targets.size()), m_targets.data());
        } else if (text && m_pieceSize > 0 && m_text->size() > m_pieceSize) {
            // The reader deletes the property to ask for each next piece.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_xcb, request.requestor, XCB_CW_EVENT_MASK, &events);
            const uint32_t size = uint32_t(m_text->size());
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_incrAtom, 32, 1,
                                &size);
            m_transfer = Transfer{request.requestor, request.property, request.target, 0, true};
        } else if (text) {
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                                uint32_t(m_text->size()), m_text->constData());
        }
        xcb_selection_notify_event_t notice{};
        notice.response_type = XCB_SELECTION_NOTIFY;
        notice.time = request.time;
        notice.requestor = request.requestor;
        notice.selection = request.selection;
        notice.target = request.target;
        notice.property = targets || text ? request.property : xcb_atom_t(XCB_ATOM_NONE);
        xcb_send_event(m_xcb, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notice));
        xcb_flush(m_xcb);
    }

    void nextPiece(const xcb_property_notify_event_t& change)
    {
        if (!m_transfer.running || change.window != m_transfer.requestor || change.atom != m_transfer.property
            || change.state != XCB_PROPERTY_DELETE)
            return;
        // An empty piece after the last one ends the answer.
        const qsizetype length = std::min(m_pieceSize, m_text->size() - m_transfer.offset);
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_transfer.requestor, m_transfer.property,
                            m_transfer.type, 8, uint32_t(length), m_text->constData() + m_transfer.offset);
        m_transfer.offset += length;
        m_transfer.running = length > 0;
        xcb_flush(m_xcb);
    }

    struct Transfer {
        xcb_window_t requestor = XCB_WINDOW_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        qsizetype offset = 0;
        bool running = false;
    };

    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targetsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_utf8Atom = XCB_ATOM_NONE;
    xcb_atom_t m_incrAtom = XCB_ATOM_NONE;
    xcb_atom_t m_stringAtom = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> m_targets;
    bool m_answers = true;
    std::optional<QByteArray> m_text;
    qsizetype m_pieceSize = 0;
    Transfer m_transfer;
    bool m_owns = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// TARGETS and made-up names up to `count` targets in all, the text target
// `text` in place of the one at `textAt`.
inline QList<QByteArray> madeUpTargets(int count, int textAt = 1, const QByteArray& text = "UTF8_STRING")
{
    QList<QByteArray> names{"TARGETS"};
    for (int i = names.size(); i < count; ++i)
        names.append(i == textAt ? text : "application/x-made-up-" + QByteArray::number(i));
    return names;
}

} // namespace pierlane::testsupport
