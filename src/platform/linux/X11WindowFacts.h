#pragma once

// Reading what an EWMH window manager tells about one of its client windows:
// the owning process, the outer frame, the state (full screen, minimised) and
// the desktop. The requests for a window are sent together and answered
// together, so that a list of windows costs one round trip.

#include "platform/DesktopState.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <optional>

namespace pierlane {

struct X11WindowFactsRequest {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t origin{};
    xcb_get_property_cookie_t pid{};
    xcb_get_property_cookie_t state{};
    xcb_get_property_cookie_t desktop{};
    xcb_get_property_cookie_t extents{};
};

// Sends the requests for `window`'s facts; `root` is the screen's root window.
X11WindowFactsRequest askWindowFacts(xcb_ewmh_connection_t& ewmh, xcb_window_t root, xcb_window_t window);

// Collects every reply of `request` (none is left behind in the connection).
// Nothing when the window is gone.
std::optional<DesktopWindow> answerWindowFacts(xcb_ewmh_connection_t& ewmh, const X11WindowFactsRequest& request);

// Whether `window` is mapped with all its ancestors, so that it is on
// screen; false when it is gone.
bool windowIsViewable(xcb_connection_t* connection, xcb_window_t window);

// The child of the root window that holds `window` (a window manager's frame
// holds its client), `window` itself when it is one; none when it is gone.
std::optional<xcb_window_t> topLevelWindowOf(xcb_connection_t* connection, xcb_window_t window);

} // namespace pierlane
