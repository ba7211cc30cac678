/*
 * Reads the window manager's client list and turns each client's properties into a ServerWindow,
 * and sends the requests that activate, minimize or close a client. An open Connection holds the
 * state: the X connection, its atoms and the clients whose property events are selected. Queries
 * and actions wait for replies, which can move events into xcb's queue, so they end by queuing
 * processEvents. That drains the queue, brings the set of followed clients up to date and emits
 * changed() once for a batch.
 */
#include "platform/linux/X11WindowServer.h"

#include "platform/linux/X11RootWatch.h"
#include "platform/linux/X11TextProperty.h"
#include "platform/linux/X11WindowFacts.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pierlane {

namespace {

// ICCCM: the state a client asks for with WM_CHANGE_STATE.
constexpr uint32_t windowServerIconicState = 3;

// The requests sent for one window whose replies are still to be read. Connection::ask fills it
// and Connection::answer must be called for it, or the replies pile up in xcb's memory.
struct ServerWindowRequest {
    X11WindowFactsRequest facts;
    xcb_get_property_cookie_t wmClass{};
    xcb_get_property_cookie_t netName{};
    xcb_get_property_cookie_t name{};
    xcb_get_property_cookie_t machine{};
};

} // namespace

// Lives from open() to close(). The methods that read the server wait for replies, so their
// callers have to schedule processing afterwards.
struct X11WindowServer::Connection : X11RootConnection {
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    // The clients whose property changes we receive.
    std::vector<xcb_window_t> watched;

    // The managed windows, bottom to top.
    std::vector<xcb_window_t> clients()
    {
        std::vector<xcb_window_t> result;
        if (broken())
            return result;
        xcb_ewmh_get_windows_reply_t list{};
        // The second list is asked for only when the window manager does not offer the first.
        // _NET_CLIENT_LIST is in order of mapping, so with it the order says nothing about what
        // lies on top.
        if (xcb_ewmh_get_client_list_stacking_reply(&ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, screen), &list,
                                                    nullptr)
            || xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, screen), &list, nullptr)) {
            // The list points into the reply, which the wipe frees, so it is copied first.
            result.assign(list.windows, list.windows + list.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&list);
        }
        return result;
    }

    bool isClient(xcb_window_t window)
    {
        // Asks the server afresh, so an id from an earlier windows() call whose window has since
        // left the list is refused.
        const std::vector<xcb_window_t> list = clients();
        return window != XCB_WINDOW_NONE && std::find(list.begin(), list.end(), window) != list.end();
    }

    // Sends the property requests and leaves their replies for answer(). windows() does this for
    // every client before it reads the first answer, so the waiting does not add up window by
    // window.
    ServerWindowRequest ask(xcb_window_t window)
    {
        ServerWindowRequest request;
        request.facts = askWindowFacts(ewmh, root, window);
        request.wmClass = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, propertyLength);
        request.netName = xcb_ewmh_get_wm_name(&ewmh, window);
        request.name = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, propertyLength);
        request.machine =
            xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY, 0, propertyLength);
        return request;
    }

    std::optional<ServerWindow> answer(const ServerWindowRequest& request)
    {
        const std::optional<DesktopWindow> facts = answerWindowFacts(ewmh, request.facts);
        // WM_CLASS: the instance and the class, each ending in a NUL.
        const QList<QByteArray> classParts = propertyBytes(xcb, request.wmClass).split('\0');
        xcb_ewmh_get_utf8_strings_reply_t netName{};
        QString title;
        if (xcb_ewmh_get_wm_name_reply(&ewmh, request.netName, &netName, nullptr)) {
            title = QString::fromUtf8(netName.strings, qsizetype(netName.strings_len));
            xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
        }
        xcb_atom_t nameType = XCB_ATOM_NONE;
        const QByteArray name = propertyBytes(xcb, request.name, &nameType);
        xcb_atom_t machineType = XCB_ATOM_NONE;
        const QByteArray machine = propertyBytes(xcb, request.machine, &machineType);
        // Checked only after the other replies are collected: returning earlier would leave them
        // unread in xcb until the connection closes.
        if (!facts)
            return std::nullopt;

        ServerWindow window;
        window.id = facts->id;
        window.pid = facts->pid;
        // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty rest. A missing property
        // gives a single empty part, and both names stay empty.
        if (classParts.size() >= 2) {
            window.wmClassInstance = QString::fromLatin1(classParts[0]);
            window.wmClass = QString::fromLatin1(classParts[1]);
        }
        // _NET_WM_NAME is UTF-8 by definition and goes first; WM_NAME comes in the encoding its
        // type names, so the type is needed to decode it.
        window.title = title.isEmpty() ? decodeText(name, nameType) : title;
        window.frame = facts->frame;
        window.desktop = facts->desktop;
        window.minimized = facts->hidden;
        window.fullscreen = facts->fullscreen;
        window.clientMachine = decodeText(machine, machineType);
        return window;
    }

    // Follows the property changes of exactly the clients in `list`. A
    // window already gone answers with an error event, which is dropped.
    void watch(std::vector<xcb_window_t> list)
    {
        // Both lists must be sorted for the binary searches; `watched` is, as it is the sorted
        // list of the previous call. With 3 and 5 watched and a new list of 9 and 5, window 3 is
        // dropped, 9 is added and 5 gets no request.
        std::sort(list.begin(), list.end());
        const uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
        const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        for (xcb_window_t window : watched) {
            if (!std::binary_search(list.begin(), list.end(), window))
                xcb_change_window_attributes(xcb, window, XCB_CW_EVENT_MASK, none);
        }
        for (xcb_window_t window : list) {
            if (!std::binary_search(watched.begin(), watched.end(), window))
                xcb_change_window_attributes(xcb, window, XCB_CW_EVENT_MASK, mask);
        }
        watched = std::move(list);
        // No reply is awaited here, so without the flush the requests could stay in xcb's buffer.
        xcb_flush(xcb);
    }

    // The client properties that windows() reports and that may change while a window is open.
    // Changes of others, which some clients make often, raise no changed().
    bool isWatchedProperty(xcb_atom_t atom) const
    {
        return atom == ewmh._NET_WM_STATE || atom == ewmh._NET_WM_NAME || atom == XCB_ATOM_WM_NAME
            || atom == ewmh._NET_WM_DESKTOP || atom == XCB_ATOM_WM_CLASS;
    }
};

X11WindowServer::X11WindowServer(const QString& displayName, QObject* parent, std::shared_ptr<X11EwmhAtoms> atoms)
    : WindowServer(parent)
    , m_displayName(displayName)
    , m_atoms(std::move(atoms))
{
}

X11WindowServer::~X11WindowServer() = default;

bool X11WindowServer::open()
{
    if (m_connection)
        return true;

    // Built in a local and moved into m_connection at the end, so a failed open leaves the object
    // closed and a later call can try again.
    auto connection = std::make_unique<Connection>();
    if (!connection->open(m_displayName, m_atoms.get()))
        return false;

    static const char changeState[] = "WM_CHANGE_STATE";
    // The atom is created if the server does not know it yet. Without a reply it stays
    // XCB_ATOM_NONE, and minimize() then refuses.
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection->xcb, xcb_intern_atom(connection->xcb, 0, uint16_t(std::strlen(changeState)), changeState),
            nullptr)) {
        connection->wmChangeState = reply->atom;
        std::free(reply);
    }

    connect(connection->notifier.get(), &QSocketNotifier::activated, this, &X11WindowServer::processEvents);
    connection->watch(connection->clients());
    m_connection = std::move(connection);
    scheduleProcessing();
    return true;
}

void X11WindowServer::close()
{
    // A processEvents call still queued finds no connection and returns.
    m_connection.reset();
}

bool X11WindowServer::isOpen() const
{
    return m_connection != nullptr;
}

QList<ServerWindow> X11WindowServer::windows() const
{
    if (!m_connection)
        return {};
    Connection& connection = *m_connection;
    std::vector<ServerWindowRequest> requests;
    for (xcb_window_t window : connection.clients())
        requests.push_back(connection.ask(window));
    QList<ServerWindow> windows;
    for (const ServerWindowRequest& request : requests) {
        // A window that went away after the list was read has no facts and is left out.
        if (std::optional<ServerWindow> window = connection.answer(request))
            windows.append(*window);
    }
    // The round trips may have moved pending events into xcb's own queue,
    // where the socket notifier no longer sees them.
    scheduleProcessing();
    return windows;
}

std::optional<quint32> X11WindowServer::activeWindow() const
{
    if (!m_connection)
        return std::nullopt;
    const xcb_window_t active = m_connection->readActive();
    scheduleProcessing();
    if (active == XCB_WINDOW_NONE)
        return std::nullopt;
    return quint32(active);
}

bool X11WindowServer::activate(quint32 id)
{
    // Like minimize() and close(id), acts on managed clients only. True means that the request was
    // sent, not that the window manager followed it.
    if (!m_connection || !m_connection->isClient(id))
        return false;
    Connection& connection = *m_connection;
    const std::optional<DesktopWindow> facts =
        answerWindowFacts(connection.ewmh, askWindowFacts(connection.ewmh, connection.root, id));
    uint32_t current = 0;
    const bool hasCurrent = xcb_ewmh_get_current_desktop_reply(
        &connection.ewmh, xcb_ewmh_get_current_desktop(&connection.ewmh, connection.screen), &current, nullptr);
    // Sent ahead of the activation, as the server passes messages on in order. A window on desktop
    // 2 while desktop 0 is shown asks for desktop 2 first; one whose desktop is unknown, or which
    // is on the current one, asks for no switch.
    if (facts && facts->desktop && hasCurrent && !facts->isOnDesktop(current))
        xcb_ewmh_request_change_current_desktop(&connection.ewmh, connection.screen, *facts->desktop,
                                                XCB_CURRENT_TIME);
    // The source type says that the request comes from a pager acting for the user, which window
    // managers tend to follow where they would hold back an application's own. The last argument
    // names the window that is active now.
    xcb_ewmh_request_change_active_window(&connection.ewmh, connection.screen, id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, connection.readActive());
    xcb_flush(connection.xcb);
    scheduleProcessing();
    return true;
}

bool X11WindowServer::minimize(quint32 id)
{
    if (!m_connection || m_connection->wmChangeState == XCB_ATOM_NONE || !m_connection->isClient(id))
        return false;
    Connection& connection = *m_connection;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = connection.wmChangeState;
    message.data.data32[0] = windowServerIconicState;
    // Goes to the root window with the substructure masks, as ICCCM asks: the window manager
    // selects those events there and so receives the message.
    xcb_send_event(connection.xcb, 0, connection.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection.xcb);
    scheduleProcessing();
    return true;
}

bool X11WindowServer::close(quint32 id)
{
    if (!m_connection || !m_connection->isClient(id))
        return false;
    Connection& connection = *m_connection;
    // A request through the window manager, not a kill: the client may still ask the user about
    // unsaved work and stay open.
    xcb_ewmh_request_close_window(&connection.ewmh, connection.screen, id, XCB_CURRENT_TIME,
                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(connection.xcb);
    scheduleProcessing();
    return true;
}

void X11WindowServer::scheduleProcessing() const
{
    // Queued, so changed() is not emitted from inside a query: a receiver that calls windows() in
    // answer would otherwise be entered again. Calls are not merged; a surplus one finds the queue
    // empty and does nothing.
    QMetaObject::invokeMethod(const_cast<X11WindowServer*>(this), &X11WindowServer::processEvents,
                              Qt::QueuedConnection);
}

void X11WindowServer::processEvents()
{
    bool touched = false;
    do {
        touched = false;
        if (!m_connection)
            return;
        Connection& connection = *m_connection;
        bool listTouched = false;
        // The whole queue is drained before anything is announced, so a new client and three title
        // changes waiting together give one changed().
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.xcb)) {
            if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (property->window == connection.root) {
                    if (property->atom == connection.ewmh._NET_CLIENT_LIST
                        || property->atom == connection.ewmh._NET_CLIENT_LIST_STACKING) {
                        listTouched = true;
                        touched = true;
                    } else if (property->atom == connection.ewmh._NET_ACTIVE_WINDOW) {
                        touched = true;
                    }
                } else if (connection.isWatchedProperty(property->atom)) {
                    touched = true;
                }
            }
            std::free(event);
        }
        if (connection.broken()) {
            // The server went away: stop listening rather than spin on a
            // socket that stays readable.
            connection.notifier->setEnabled(false);
            return;
        }
        // Done before the signal, so new clients are already followed when a receiver reads them.
        // The round trip in clients() may queue more events; as a touched list also sets
        // `touched`, the loop polls again and finds them.
        if (listTouched)
            connection.watch(connection.clients());
        // A receiver may read at once, or close us: the loop starts over from
        // the connection.
        if (touched)
            emit changed();
    } while (touched);
}

} // namespace pierlane
