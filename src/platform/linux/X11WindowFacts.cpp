/*
 * Gathers facts about X windows in two halves: askWindowFacts sends requests and returns their
 * cookies, answerWindowFacts waits for the replies and builds the result. A caller with several
 * windows asks for all of them before answering any, on the same EWMH connection. The other two
 * functions are separate queries that wait for the server on each call.
 */
#include "platform/linux/X11WindowFacts.h"

#include <cstdlib>

namespace pierlane {

X11WindowFactsRequest askWindowFacts(xcb_ewmh_connection_t& ewmh, xcb_window_t root, xcb_window_t window)
{
    X11WindowFactsRequest request;
    request.window = window;
    request.geometry = xcb_get_geometry(ewmh.connection, window);
    // Geometry gives a position relative to the parent, which may be the window manager's frame.
    // Translating the window's own 0,0 to the root gives the position on the screen.
    request.origin = xcb_translate_coordinates(ewmh.connection, window, root, 0, 0);
    request.pid = xcb_ewmh_get_wm_pid(&ewmh, window);
    request.state = xcb_ewmh_get_wm_state(&ewmh, window);
    request.desktop = xcb_ewmh_get_wm_desktop(&ewmh, window);
    request.extents = xcb_ewmh_get_frame_extents(&ewmh, window);
    return request;
}

std::optional<DesktopWindow> answerWindowFacts(xcb_ewmh_connection_t& ewmh, const X11WindowFactsRequest& request)
{
    xcb_connection_t* xcb = ewmh.connection;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb, request.geometry, nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(xcb, request.origin, nullptr);

    DesktopWindow window;
    window.id = request.window;
    uint32_t pid = 0;
    // A missing property is no failure here or below: the field keeps its default and the window
    // is still reported.
    if (xcb_ewmh_get_wm_pid_reply(&ewmh, request.pid, &pid, nullptr))
        window.pid = qint64(pid);
    xcb_ewmh_get_atoms_reply_t state{};
    if (xcb_ewmh_get_wm_state_reply(&ewmh, request.state, &state, nullptr)) {
        for (uint32_t i = 0; i < state.atoms_len; ++i) {
            if (state.atoms[i] == ewmh._NET_WM_STATE_FULLSCREEN)
                window.fullscreen = true;
            else if (state.atoms[i] == ewmh._NET_WM_STATE_HIDDEN)
                window.hidden = true;
        }
        xcb_ewmh_get_atoms_reply_wipe(&state);
    }
    uint32_t desktop = 0;
    if (xcb_ewmh_get_wm_desktop_reply(&ewmh, request.desktop, &desktop, nullptr))
        window.desktop = desktop;
    xcb_ewmh_get_extents_reply_t extents{};
    // Collected whether or not it will be used, so that no reply is left waiting.
    const bool hasExtents = xcb_ewmh_get_frame_extents_reply(&ewmh, request.extents, &extents, nullptr);

    std::optional<DesktopWindow> result;
    // Only these two replies decide whether there is a result; a window that is gone yields
    // neither.
    if (geometry && origin) {
        window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        // A full-screen window has no decorations, whatever extents the
        // window manager last published for it.
        if (hasExtents && !window.fullscreen)
            window.frame.adjust(-int(extents.left), -int(extents.top), int(extents.right), int(extents.bottom));
        result = window;
    }
    std::free(geometry);
    std::free(origin);
    return result;
}

bool windowIsViewable(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

// Climbs from parent to parent, one round trip per level. For a client in a frame the first step
// reaches the frame, and the second finds the root above it and returns the frame. The limit of 16
// levels bounds the walk; deeper nesting gives nothing.
std::optional<xcb_window_t> topLevelWindowOf(xcb_connection_t* connection, xcb_window_t window)
{
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return std::nullopt;
}

} // namespace pierlane
