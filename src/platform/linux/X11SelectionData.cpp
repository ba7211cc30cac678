#include "platform/linux/X11SelectionData.h"

namespace pierlane::X11SelectionData {

bool request(X11ShortConnection& connection, xcb_window_t window, xcb_atom_t selection, xcb_atom_t target,
             xcb_atom_t property)
{
    xcb_convert_selection(connection.xcb(), window, selection, target, property, XCB_CURRENT_TIME);
    for (;;) {
        const auto event = connection.event();
        if (!event)
            return false;
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notice->requestor != window || notice->selection != selection)
            continue;
        // No owner, or one that refuses the request.
        return notice->property != XCB_ATOM_NONE;
    }
}

std::optional<Answer> read(const QByteArray& target, const QString& displayName)
{
    X11ShortConnection connection(displayName, answerBudget);
    if (!connection.isOpen() || target.isEmpty())
        return std::nullopt;
    xcb_connection_t* xcb = connection.xcb();
    const xcb_atom_t clipboard = connection.atom("CLIPBOARD");
    const xcb_atom_t wanted = connection.atom(target);
    const xcb_atom_t into = connection.atom("PIERLANE_SELECTION_DATA");
    const xcb_atom_t pieces = connection.atom("INCR");
    if (clipboard == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE || into == XCB_ATOM_NONE || pieces == XCB_ATOM_NONE)
        return std::nullopt;

    // The owner answers a window of ours; an answer in pieces is told by
    // the changes of its property.
    const xcb_window_t window = xcb_generate_id(xcb);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    if (!request(connection, window, clipboard, wanted, into))
        return std::nullopt;

    // One unit more than the bound tells an answer that is too long. Each
    // read deletes the property, which for an answer in pieces asks the
    // owner for the next one.
    const uint32_t units = uint32_t(largestSize / 4 + 1);
    const auto readProperty = [&] {
        return connection.reply<xcb_get_property_reply_t>(
            xcb_get_property(xcb, 1, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, units).sequence);
    };
    const auto first = readProperty();
    if (!first || first->type == XCB_ATOM_NONE || first->bytes_after > 0)
        return std::nullopt;
    if (first->type != pieces) {
        const int length = xcb_get_property_value_length(first.get());
        if (length > largestSize)
            return std::nullopt;
        return Answer{QByteArray(static_cast<const char*>(xcb_get_property_value(first.get())), length),
                      connection.atomName(first->type)};
    }

    QByteArray whole;
    xcb_atom_t type = XCB_ATOM_NONE;
    for (;;) {
        const auto event = connection.event();
        if (!event)
            return std::nullopt;
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->window != window || change->atom != into || change->state != XCB_PROPERTY_NEW_VALUE)
            continue;
        const auto piece = readProperty();
        if (!piece || piece->bytes_after > 0)
            return std::nullopt;
        // A notice of a value that is gone already (the INCR one, read above).
        if (piece->type == XCB_ATOM_NONE)
            continue;
        const int length = xcb_get_property_value_length(piece.get());
        // An empty piece ends the answer.
        if (length == 0)
            return Answer{whole, connection.atomName(type)};
        if (whole.size() + length > largestSize)
            return std::nullopt;
        type = piece->type;
        whole.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
    }
}

} // namespace pierlane::X11SelectionData
