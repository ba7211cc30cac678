/*
 * Asks an X server for its monitors through RandR and falls back to the screen itself where RandR
 * gives none. Both public functions open a short connection of their own, let hasMonitors() settle
 * whether monitor requests may be used, then pass the sequence numbers of their requests to
 * connection.reply(). No state is kept between calls.
 */
#include "platform/linux/X11Monitors.h"

#include "platform/linux/X11ShortConnection.h"

#include <xcb/randr.h>

#include <cstring>
#include <vector>

namespace pierlane::X11Monitors {

namespace {

const char* const extensionName = "RANDR";

// RandR 1.5 is the first version that knows monitors.
bool hasMonitors(X11ShortConnection& connection)
{
    // Asked with the deadline first: xcb's own cached lookup, which the
    // extension's requests use, waits without one.
    const auto extension = connection.reply<xcb_query_extension_reply_t>(
        xcb_query_extension(connection.xcb(), uint16_t(std::strlen(extensionName)), extensionName).sequence);
    if (!extension || !extension->present)
        return false;
    const auto version = connection.reply<xcb_randr_query_version_reply_t>(
        xcb_randr_query_version(connection.xcb(), 1, 5).sequence);
    // 1.4 fails, 1.5 and 2.0 pass. A missing reply counts as no support.
    return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5));
}

} // namespace

int count(const QString& displayName)
{
    X11ShortConnection connection(displayName);
    if (!connection.isOpen())
        return 0;
    const bool monitors = hasMonitors(connection);
    int total = 0;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.xcb())); screens.rem > 0;
         xcb_screen_next(&screens)) {
        int onScreen = 0;
        // The final 1 in the request asks for active monitors only. A failed reply leaves 0, which
        // the sum below raises to 1: three monitors on one screen and none reported on a second
        // give 3 + 1 = 4.
        if (monitors) {
            const auto answer = connection.reply<xcb_randr_get_monitors_reply_t>(
                xcb_randr_get_monitors(connection.xcb(), screens.data->root, 1).sequence);
            if (answer)
                onScreen = int(answer->nMonitors);
        }
        total += qMax(onScreen, 1);
    }
    return total;
}

std::optional<QList<Monitor>> ofDefaultScreen(const QString& displayName)
{
    X11ShortConnection connection(displayName);
    if (!connection.isOpen())
        return std::nullopt;
    QList<Monitor> list;
    if (hasMonitors(connection)) {
        const auto answer = connection.reply<xcb_randr_get_monitors_reply_t>(
            xcb_randr_get_monitors(connection.xcb(), connection.root(), 1).sequence);
        if (answer) {
            std::vector<xcb_get_atom_name_cookie_t> names;
            for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(answer.get());
                 it.rem > 0; xcb_randr_monitor_info_next(&it)) {
                // One entry goes into each list per pass, so names[i] is the request for list[i];
                // the reading loop depends on this pairing.
                list.append({it.data->name, QRect(it.data->x, it.data->y, it.data->width, it.data->height), {}});
                names.push_back(xcb_get_atom_name(connection.xcb(), it.data->name));
            }
            // Every name asked at once, then read in order.
            for (qsizetype i = 0; i < list.size(); ++i) {
                // A name that cannot be read leaves that entry's name empty and keeps its id and
                // frame. The length is passed because the reply's text has no closing zero.
                if (const auto name = connection.reply<xcb_get_atom_name_reply_t>(names[size_t(i)].sequence))
                    list[i].name = QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                                     xcb_get_atom_name_name_length(name.get()));
            }
        }
    }
    // Reached without RandR 1.5, after a failed reply or with no active monitor. The root window's
    // size then stands for one monitor at 0,0 with id 0; if that fails too, there is no answer.
    if (list.isEmpty()) {
        const auto geometry =
            connection.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(connection.xcb(), connection.root()).sequence);
        if (!geometry)
            return std::nullopt;
        list.append({0, QRect(0, 0, geometry->width, geometry->height), {}});
    }
    return list;
}

} // namespace pierlane::X11Monitors
