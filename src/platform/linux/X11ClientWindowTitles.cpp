#include "platform/linux/X11ClientWindowTitles.h"

#include "platform/linux/X11CompoundText.h"
#include "platform/linux/X11ShortConnection.h"
#include "platform/linux/X11TextProperty.h"

#include <QSysInfo>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pierlane {

namespace {

// More clients than any desktop keeps; a longer list is read only this far.
constexpr quint32 titlesClientLimit = 4096;

enum TitlesAtom { titlesStackingList, titlesClientList, titlesWmPid, titlesNetWmName, titlesUtf8String, titlesCompoundText, titlesAtomCount };

constexpr std::array<const char*, titlesAtomCount> titlesAtomNames{
    "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "COMPOUND_TEXT"};

struct TitlesRequest {
    xcb_window_t window = XCB_WINDOW_NONE;
    // Absent when the server has no such atom, so no window can carry it.
    std::optional<xcb_get_property_cookie_t> pid;
    std::optional<xcb_get_property_cookie_t> netName;
    xcb_get_property_cookie_t wmClass{};
    xcb_get_property_cookie_t name{};
    xcb_get_property_cookie_t machine{};
};

} // namespace

X11ClientWindowTitles::X11ClientWindowTitles(const QString& displayName, const QString& hostName)
    : m_displayName(displayName)
    , m_hostName(hostName.isEmpty() ? QSysInfo::machineHostName() : hostName)
{
}

std::optional<QList<ClientWindowTitle>> X11ClientWindowTitles::read(std::chrono::milliseconds timeout)
{
    X11ShortConnection x(m_displayName, timeout);
    if (!x.isOpen())
        return std::nullopt;
    xcb_connection_t* xcb = x.xcb();

    // The atoms are asked for together: one round trip. Only atoms that
    // exist are wanted; a manager that never set them lists no clients.
    std::array<xcb_intern_atom_cookie_t, titlesAtomCount> atomCookies{};
    for (size_t i = 0; i < titlesAtomNames.size(); ++i)
        atomCookies[i] = xcb_intern_atom(xcb, 1, uint16_t(std::strlen(titlesAtomNames[i])), titlesAtomNames[i]);
    std::array<xcb_atom_t, titlesAtomCount> atoms{};
    for (size_t i = 0; i < atomCookies.size(); ++i) {
        const auto answer = x.reply<xcb_intern_atom_reply_t>(atomCookies[i].sequence);
        atoms[i] = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The stacking list is bottom to top.
    bool bottomFirst = true;
    std::optional<std::vector<quint32>> clients = x.property32(x.root(), atoms[titlesStackingList], XCB_ATOM_WINDOW,
                                                               titlesClientLimit);
    if (!clients) {
        // The plain list is in the order of mapping: taken as it stands.
        bottomFirst = false;
        clients = x.property32(x.root(), atoms[titlesClientList], XCB_ATOM_WINDOW, titlesClientLimit);
    }
    if (!clients)
        return std::nullopt;

    std::vector<TitlesRequest> requests;
    requests.reserve(clients->size());
    for (quint32 window : *clients) {
        TitlesRequest request;
        request.window = window;
        if (atoms[titlesWmPid] != XCB_ATOM_NONE)
            request.pid = xcb_get_property(xcb, 0, window, atoms[titlesWmPid], XCB_ATOM_CARDINAL, 0, 1);
        request.wmClass = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, propertyLength);
        if (atoms[titlesNetWmName] != XCB_ATOM_NONE && atoms[titlesUtf8String] != XCB_ATOM_NONE)
            request.netName = xcb_get_property(xcb, 0, window, atoms[titlesNetWmName], atoms[titlesUtf8String], 0, propertyLength);
        request.name = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, propertyLength);
        request.machine =
            xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY, 0, propertyLength);
        requests.push_back(request);
    }
    // Replies come in request order: once the answer to one more request is
    // in, every earlier one is too, and collecting them below cannot block.
    // Without it in time the list is not read.
    const xcb_get_input_focus_cookie_t marker = xcb_get_input_focus(xcb);
    if (!x.reply<xcb_get_input_focus_reply_t>(marker.sequence))
        return std::nullopt;

    QList<ClientWindowTitle> result;
    for (const TitlesRequest& request : requests) {
        ClientWindowTitle window;
        window.id = request.window;
        std::optional<qint64> pid;
        if (request.pid) {
            if (auto* reply = xcb_get_property_reply(xcb, *request.pid, nullptr)) {
                if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32
                    && xcb_get_property_value_length(reply) >= 4)
                    pid = qint64(*static_cast<const quint32*>(xcb_get_property_value(reply)));
                std::free(reply);
            }
        }
        const QList<QByteArray> classParts = propertyBytes(xcb, request.wmClass).split('\0');
        window.wmClassInstance = QString::fromLatin1(classParts.value(0));
        window.wmClass = QString::fromLatin1(classParts.value(1));
        if (request.netName)
            window.title = decodeText(propertyBytes(xcb, *request.netName), atoms[titlesUtf8String]);
        // WM_NAME is asked of every window whatever its type, so only a
        // window that went meanwhile answers it with an error.
        xcb_get_property_reply_t* name = xcb_get_property_reply(xcb, request.name, nullptr);
        const bool exists = name != nullptr;
        if (name && window.title.isEmpty() && name->format == 8) {
            const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(name)),
                                   xcb_get_property_value_length(name));
            // Xlib clients (xterm among them) publish names beyond ASCII
            // as compound text.
            window.title = name->type == atoms[titlesCompoundText] && name->type != XCB_ATOM_NONE
                ? decodeCompoundText(bytes)
                : decodeText(bytes, name->type);
        }
        std::free(name);
        xcb_atom_t machineType = XCB_ATOM_NONE;
        const QString machine = decodeText(propertyBytes(xcb, request.machine, &machineType), machineType);
        if (!exists)
            continue;
        // A process id names a process of the window's own host; a window
        // that names no host is taken as local.
        if (pid && (machine.isEmpty() || machine == m_hostName))
            window.pid = pid;
        result.append(window);
    }
    if (bottomFirst)
        std::reverse(result.begin(), result.end());
    return result;
}

} // namespace pierlane
