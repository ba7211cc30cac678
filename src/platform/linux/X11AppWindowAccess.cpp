#include "platform/linux/X11AppWindowAccess.h"

#include "platform/linux/X11RootWatch.h"
#include "platform/linux/X11TextProperty.h"
#include "platform/linux/X11WindowFacts.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSysInfo>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
// xcb_poll_for_reply: waiting for a reply with a deadline.
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace pierlane {

namespace {

// ICCCM: the state a client asks for with WM_CHANGE_STATE.
constexpr uint32_t appWindowIconicState = 3;
// How long an action may wait for the facts it checks first.
constexpr std::chrono::milliseconds actionCheckTimeout{120};

void discard(xcb_connection_t* xcb, std::initializer_list<unsigned int> sequences)
{
    for (unsigned int sequence : sequences)
        xcb_discard_reply(xcb, sequence);
}

void discard(xcb_connection_t* xcb, const X11WindowFactsRequest& request)
{
    discard(xcb, {request.geometry.sequence, request.origin.sequence, request.pid.sequence, request.state.sequence,
                  request.desktop.sequence, request.extents.sequence});
}

struct WindowRequest {
    X11WindowFactsRequest facts;
    xcb_get_property_cookie_t netName{};
    xcb_get_property_cookie_t name{};
    xcb_get_property_cookie_t allowed{};
};


// The actions the window manager allows on a window: minimising and
// closing. A window manager that publishes no list allows both.
struct AllowedActions {
    bool minimize = true;
    bool close = true;
};

AllowedActions answerAllowedActions(xcb_ewmh_connection_t& ewmh, xcb_get_property_cookie_t cookie)
{
    AllowedActions allowed;
    xcb_ewmh_get_atoms_reply_t actions{};
    if (xcb_ewmh_get_wm_allowed_actions_reply(&ewmh, cookie, &actions, nullptr)) {
        const xcb_atom_t* begin = actions.atoms;
        const xcb_atom_t* end = actions.atoms + actions.atoms_len;
        allowed.minimize = std::find(begin, end, ewmh._NET_WM_ACTION_MINIMIZE) != end;
        allowed.close = std::find(begin, end, ewmh._NET_WM_ACTION_CLOSE) != end;
        xcb_ewmh_get_atoms_reply_wipe(&actions);
    }
    return allowed;
}

} // namespace

// What an action needs to know of its window first.
struct X11AppWindowAccess::ActionTarget {
    // The server answered in time.
    bool answered = false;
    // The window is gone, or no longer managed.
    bool gone = false;
    bool allowsMinimize = true;
    bool allowsClose = true;
};

struct X11AppWindowAccess::Connection : X11RootConnection {
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;

    // Drops what the server sent on its own: nothing here waits for events.
    void dropEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(xcb))
            std::free(event);
    }

    // Waits until the replies to every request sent so far have arrived, or
    // until the deadline. Replies come in request order, so the answer to one
    // more request sent now marks the point where all earlier ones are in.
    bool settle(const QDeadlineTimer& deadline)
    {
        const xcb_get_input_focus_cookie_t marker = xcb_get_input_focus(xcb);
        xcb_flush(xcb);
        for (;;) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(xcb, marker.sequence, &reply, &error)) {
                std::free(reply);
                std::free(error);
                return true;
            }
            const qint64 remaining = deadline.remainingTime();
            if (broken() || remaining == 0) {
                xcb_discard_reply(xcb, marker.sequence);
                return false;
            }
            pollfd socket{xcb_get_file_descriptor(xcb), POLLIN, 0};
            ::poll(&socket, 1, int(std::min<qint64>(remaining, 1000)));
        }
    }

    // _NET_CLIENT_LIST, in the window manager's order; nothing when it cannot
    // be read.
    std::optional<std::vector<xcb_window_t>> answerClients(xcb_get_property_cookie_t cookie)
    {
        xcb_ewmh_get_windows_reply_t list{};
        if (!xcb_ewmh_get_client_list_reply(&ewmh, cookie, &list, nullptr))
            return std::nullopt;
        std::vector<xcb_window_t> result(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
        return result;
    }

    ActionTarget inspect(xcb_window_t window)
    {
        ActionTarget target;
        const xcb_get_property_cookie_t clients = xcb_ewmh_get_client_list(&ewmh, screen);
        const xcb_get_window_attributes_cookie_t attributes = xcb_get_window_attributes(xcb, window);
        const xcb_get_property_cookie_t allowed = xcb_ewmh_get_wm_allowed_actions(&ewmh, window);
        if (!settle(QDeadlineTimer(actionCheckTimeout))) {
            discard(xcb, {clients.sequence, attributes.sequence, allowed.sequence});
            return target;
        }
        target.answered = true;
        const std::optional<std::vector<xcb_window_t>> list = answerClients(clients);
        // A window that is gone answers with BadWindow.
        xcb_get_window_attributes_reply_t* exists = xcb_get_window_attributes_reply(xcb, attributes, nullptr);
        target.gone = !exists || (list && std::find(list->begin(), list->end(), window) == list->end());
        std::free(exists);
        const AllowedActions actions = answerAllowedActions(ewmh, allowed);
        target.allowsMinimize = actions.minimize;
        target.allowsClose = actions.close;
        return target;
    }

    void requestActive(xcb_window_t window)
    {
        xcb_ewmh_request_change_active_window(&ewmh, screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        xcb_flush(xcb);
    }

    void requestIconic(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = wmChangeState;
        message.data.data32[0] = appWindowIconicState;
        xcb_send_event(xcb, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(xcb);
    }
};

X11AppWindowAccess::X11AppWindowAccess(const QString& displayName, const QString& hostName,
                                       std::shared_ptr<X11EwmhAtoms> atoms)
    : m_displayName(displayName)
    , m_atoms(std::move(atoms))
    , m_hostName(hostName.isEmpty() ? QSysInfo::machineHostName() : hostName)
{
}

X11AppWindowAccess::~X11AppWindowAccess() = default;

X11AppWindowAccess::Connection* X11AppWindowAccess::connection()
{
    if (m_connection && m_connection->broken())
        m_connection.reset();
    if (m_connection) {
        m_connection->dropEvents();
        return m_connection.get();
    }
    auto connection = std::make_unique<Connection>();
    if (!connection->open(m_displayName, m_atoms.get()))
        return nullptr;
    // This connection is read only when a call waits for its answers: it
    // follows no events, and nothing watches its socket.
    connection->notifier.reset();
    const uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
    xcb_change_window_attributes(connection->xcb, connection->root, XCB_CW_EVENT_MASK, none);
    static const char changeState[] = "WM_CHANGE_STATE";
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection->xcb,
            xcb_intern_atom(connection->xcb, 0, uint16_t(std::strlen(changeState)), changeState), nullptr)) {
        connection->wmChangeState = reply->atom;
        std::free(reply);
    }
    connection->dropEvents();
    m_connection = std::move(connection);
    return m_connection.get();
}

std::optional<QList<quint32>> X11AppWindowAccess::windows(qint32 pid, std::chrono::milliseconds timeout)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(timeout);
    Connection* connection = this->connection();
    if (!connection)
        return std::nullopt;
    xcb_connection_t* xcb = connection->xcb;

    const xcb_get_property_cookie_t clientsCookie = xcb_ewmh_get_client_list(&connection->ewmh, connection->screen);
    if (!connection->settle(deadline)) {
        discard(xcb, {clientsCookie.sequence});
        return std::nullopt;
    }
    const std::optional<std::vector<xcb_window_t>> clients = connection->answerClients(clientsCookie);
    if (!clients)
        return std::nullopt;

    struct Owner {
        X11WindowFactsRequest facts;
        xcb_get_property_cookie_t machine{};
    };
    std::vector<Owner> owners;
    for (xcb_window_t window : *clients) {
        Owner owner;
        owner.facts = askWindowFacts(connection->ewmh, connection->root, window);
        owner.machine = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY, 0, propertyLength);
        owners.push_back(owner);
    }
    if (!connection->settle(deadline)) {
        for (const Owner& owner : owners) {
            discard(xcb, owner.facts);
            discard(xcb, {owner.machine.sequence});
        }
        return std::nullopt;
    }
    QList<quint32> result;
    for (const Owner& owner : owners) {
        const std::optional<DesktopWindow> facts = answerWindowFacts(connection->ewmh, owner.facts);
        xcb_atom_t machineType = XCB_ATOM_NONE;
        const QString machine = decodeText(propertyBytes(xcb, owner.machine, &machineType), machineType);
        // A process id names a process of the window's own host; a window
        // that names no host is taken as local.
        if (facts && facts->pid == qint64(pid) && (machine.isEmpty() || machine == m_hostName))
            result.append(quint32(owner.facts.window));
    }
    return result;
}

AppWindowFacts X11AppWindowAccess::window(quint32 id, std::chrono::milliseconds timeout)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(timeout);
    AppWindowFacts result;
    result.id = id;
    Connection* connection = this->connection();
    if (!connection)
        return result;
    xcb_connection_t* xcb = connection->xcb;
    xcb_ewmh_connection_t& ewmh = connection->ewmh;

    WindowRequest request;
    request.facts = askWindowFacts(ewmh, connection->root, id);
    request.netName = xcb_ewmh_get_wm_name(&ewmh, id);
    request.name = xcb_get_property(xcb, 0, id, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, propertyLength);
    request.allowed = xcb_ewmh_get_wm_allowed_actions(&ewmh, id);
    if (!connection->settle(deadline)) {
        discard(xcb, request.facts);
        discard(xcb, {request.netName.sequence, request.name.sequence, request.allowed.sequence});
        return result;
    }

    const std::optional<DesktopWindow> facts = answerWindowFacts(ewmh, request.facts);
    std::optional<QString> title;
    xcb_ewmh_get_utf8_strings_reply_t netName{};
    if (xcb_ewmh_get_wm_name_reply(&ewmh, request.netName, &netName, nullptr)) {
        title = QString::fromUtf8(netName.strings, qsizetype(netName.strings_len));
        xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
    }
    xcb_atom_t nameType = XCB_ATOM_NONE;
    const QByteArray name = propertyBytes(xcb, request.name, &nameType);
    if ((!title || title->isEmpty()) && nameType != XCB_ATOM_NONE)
        title = decodeText(name, nameType);
    const AllowedActions allowed = answerAllowedActions(ewmh, request.allowed);
    // A window that went meanwhile tells nothing.
    if (!facts)
        return result;
    result.title = title;
    result.minimized = facts->hidden;
    result.minimizeSettable = allowed.minimize && connection->wmChangeState != XCB_ATOM_NONE;
    result.closeEnabled = allowed.close;
    return result;
}

AppWindowAccessResult X11AppWindowAccess::act(
    quint32 id, const std::function<AppWindowAccessResult(Connection&, const ActionTarget&)>& request)
{
    QMutexLocker lock(&m_mutex);
    Connection* connection = this->connection();
    if (!connection)
        return AppWindowAccessResult::failure;
    const ActionTarget target = connection->inspect(id);
    if (target.gone)
        return AppWindowAccessResult::invalidElement;
    if (!target.answered)
        return AppWindowAccessResult::failure;
    return request(*connection, target);
}

AppWindowAccessResult X11AppWindowAccess::setMinimized(quint32 id, bool minimized)
{
    return act(id, [id, minimized](Connection& connection, const ActionTarget& target) {
        if (!target.allowsMinimize || connection.wmChangeState == XCB_ATOM_NONE)
            return AppWindowAccessResult::failure;
        if (minimized)
            connection.requestIconic(id);
        else
            connection.requestActive(id);
        return AppWindowAccessResult::success;
    });
}

AppWindowAccessResult X11AppWindowAccess::raise(quint32 id)
{
    return act(id, [id](Connection& connection, const ActionTarget&) {
        connection.requestActive(id);
        return AppWindowAccessResult::success;
    });
}

AppWindowAccessResult X11AppWindowAccess::setMain(quint32)
{
    return AppWindowAccessResult::success;
}

AppWindowAccessResult X11AppWindowAccess::pressClose(quint32 id)
{
    return act(id, [id](Connection& connection, const ActionTarget& target) {
        if (!target.allowsClose)
            return AppWindowAccessResult::failure;
        xcb_ewmh_request_close_window(&connection.ewmh, connection.screen, id, XCB_CURRENT_TIME,
                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(connection.xcb);
        return AppWindowAccessResult::success;
    });
}

} // namespace pierlane
