#include "platform/linux/X11SelectionTargets.h"

#include "platform/linux/X11ShortConnection.h"

#include <QSet>

#include <cstring>
#include <vector>

namespace pierlane::X11SelectionTargets {

namespace {

xcb_atom_t atom(X11ShortConnection& connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection.xcb(), 0, uint16_t(std::strlen(name)), name);
    const auto answer = connection.reply<xcb_intern_atom_reply_t>(cookie.sequence);
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

QStringList read(const QString& displayName)
{
    X11ShortConnection connection(displayName, answerBudget);
    if (!connection.isOpen())
        return {};
    xcb_connection_t* xcb = connection.xcb();
    const xcb_atom_t clipboard = atom(connection, "CLIPBOARD");
    const xcb_atom_t targets = atom(connection, "TARGETS");
    const xcb_atom_t into = atom(connection, "PIERLANE_SELECTION_TARGETS");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const xcb_atom_t text = atom(connection, "TEXT");
    const xcb_atom_t pieces = atom(connection, "INCR");
    if (clipboard == XCB_ATOM_NONE || targets == XCB_ATOM_NONE || into == XCB_ATOM_NONE)
        return {};

    // The owner answers a window of ours; it needs no events selected.
    const xcb_window_t window = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(xcb, window, clipboard, targets, into, XCB_CURRENT_TIME);
    for (;;) {
        const auto event = connection.event();
        if (!event)
            return {};
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notice->requestor != window || notice->selection != clipboard)
            continue;
        // No owner, or one that refuses the request.
        if (notice->property == XCB_ATOM_NONE)
            return {};
        break;
    }

    // One value more than the bound tells a list that is too long. An owner
    // that sends its list in pieces (INCR) has a list far over the bound.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(xcb, 1, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, largestCount + 1);
    const auto list = connection.reply<xcb_get_property_reply_t>(cookie.sequence);
    if (!list || list->type == pieces || list->format != 32 || list->bytes_after > 0)
        return {};
    const int count = xcb_get_property_value_length(list.get()) / 4;
    if (count > largestCount)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));

    std::vector<xcb_atom_t> order;
    QSet<xcb_atom_t> seen;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] != XCB_ATOM_NONE && !seen.contains(atoms[i])) {
            seen.insert(atoms[i]);
            order.push_back(atoms[i]);
        }
    }
    // Every name is asked for before the first answer is read.
    std::vector<xcb_get_atom_name_cookie_t> names;
    names.reserve(order.size());
    for (const xcb_atom_t target : order)
        names.push_back(xcb_get_atom_name(xcb, target));

    QStringList formats;
    QSet<QString> listed;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto name = connection.reply<xcb_get_atom_name_reply_t>(names[i].sequence);
        if (!name)
            continue; // no such atom
        const xcb_atom_t target = order[i];
        QString format;
        if (target == XCB_ATOM_STRING || target == utf8 || target == text)
            format = QStringLiteral("text/plain");
        else if (target == XCB_ATOM_PIXMAP)
            format = QStringLiteral("image/ppm");
        else
            format = QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        if (format == QLatin1String("text/x-moz-url"))
            format = QStringLiteral("text/uri-list");
        if (!format.isEmpty() && !listed.contains(format)) {
            listed.insert(format);
            formats.append(format);
        }
    }
    return formats;
}

} // namespace pierlane::X11SelectionTargets
