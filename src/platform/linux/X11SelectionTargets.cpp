/*
 * Asks the clipboard owner for its target list and turns the atoms into names, all on one
 * connection under one deadline. The owner writes the list into a property of a window made here,
 * the atoms are read from it with repeats dropped, and their names are then fetched as a batch. A
 * step that fails before the names leaves the listing empty. The window and whatever was left
 * unread in its property go away when the connection closes on return.
 */
#include "platform/linux/X11SelectionTargets.h"

#include "platform/linux/X11SelectionData.h"
#include "platform/linux/X11ShortConnection.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pierlane::X11SelectionTargets {

QStringList read(const QString& displayName) { return readListing(displayName).formats; }

Listing readListing(const QString& displayName)
{
    X11ShortConnection connection(displayName, answerBudget);
    if (!connection.isOpen())
        return {};
    xcb_connection_t* xcb = connection.xcb();
    const xcb_atom_t clipboard = connection.atom("CLIPBOARD");
    const xcb_atom_t targets = connection.atom("TARGETS");
    const xcb_atom_t into = connection.atom("PIERLANE_SELECTION_TARGETS");
    const xcb_atom_t utf8 = connection.atom("UTF8_STRING");
    const xcb_atom_t text = connection.atom("TEXT");
    const xcb_atom_t pieces = connection.atom("INCR");
    // UTF8_STRING and TEXT may be None here: None entries are dropped from the list below, so such
    // an atom simply matches no target.
    if (clipboard == XCB_ATOM_NONE || targets == XCB_ATOM_NONE || into == XCB_ATOM_NONE)
        return {};

    // The owner answers a window of ours; it needs no events selected.
    const xcb_window_t window = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (!X11SelectionData::request(connection, window, clipboard, targets, into))
        return {};

    // The first targets up to the bound; the rest of a longer list is left
    // unread. An owner that sends its list in pieces (INCR) has a list far
    // over the bound.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(xcb, 1, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, largestCount);
    const auto list = connection.reply<xcb_get_property_reply_t>(cookie.sequence);
    // An absent property has format 0 and fails the last test. An INCR property has format 32, so
    // its type needs its own test, or the size it holds would be taken for an atom.
    if (!list || list->type == pieces || list->format != 32)
        return {};
    // The length is in bytes, the request's limit in 32-bit units: of 1500 atoms 4096 bytes
    // arrive, which gives 1024, and the 1904 bytes left over set `cut`.
    const int count = std::min(xcb_get_property_value_length(list.get()) / 4, largestCount);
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

    Listing listing;
    listing.cut = list->bytes_after > 0;
    QSet<QString> listed;
    // names[i] belongs to order[i], so skipping a name that did not come leaves the others
    // matched.
    for (size_t i = 0; i < order.size(); ++i) {
        const auto name = connection.reply<xcb_get_atom_name_reply_t>(names[i].sequence);
        if (!name)
            continue; // no such atom
        const QByteArray own(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        listing.targets.append(own);
        const xcb_atom_t target = order[i];
        QString format;
        if (target == XCB_ATOM_STRING || target == utf8 || target == text)
            format = QStringLiteral("text/plain");
        else if (target == XCB_ATOM_PIXMAP)
            format = QStringLiteral("image/ppm");
        else
            format = QString::fromLatin1(own);
        if (format == QLatin1String("text/x-moz-url"))
            format = QStringLiteral("text/uri-list");
        // Several targets can share a format: UTF8_STRING, STRING and text/plain make three
        // entries in `targets` but one "text/plain" here, at the place of the first.
        if (!format.isEmpty() && !listed.contains(format)) {
            listed.insert(format);
            listing.formats.append(format);
        }
    }
    return listing;
}

} // namespace pierlane::X11SelectionTargets
