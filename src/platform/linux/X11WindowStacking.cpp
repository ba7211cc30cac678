/*
 * Moves a window in the stacking order with a configure request on Qt's connection, and leaves the
 * order as it is when a precondition fails.
 */
#include "platform/linux/X11WindowStacking.h"

#include "platform/linux/X11PinnedWindow.h"
#include "platform/linux/X11WindowFacts.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

namespace pierlane {

namespace {

// Qt's connection when the application runs on X and `window` has a native
// window; null otherwise.
xcb_connection_t* stackingConnection(const QWindow& window)
{
    return window.handle() ? qtXcbConnection() : nullptr;
}

} // namespace

void X11WindowStacking::placeBeneath(QWindow& window, QWindow& above)
{
    xcb_connection_t* connection = stackingConnection(window);
    // The handle checks come before winId(), which would create a native window where there is
    // none.
    if (!connection || !above.handle() || !window.isVisible() || !above.isVisible())
        return;
    const auto id = xcb_window_t(window.winId());
    const std::optional<xcb_window_t> frame = topLevelWindowOf(connection, xcb_window_t(above.winId()));
    // A window of ours inside a window manager's frame has that frame as its top level, not
    // itself, and is left alone: the server refuses a sibling with another parent.
    const std::optional<xcb_window_t> own = topLevelWindowOf(connection, id);
    // Siblings only: both stand directly on the root window.
    if (!frame || !own || *own != id || *frame == id)
        return;
    // The values must follow the order of the mask bits, sibling before stack mode.
    const uint32_t values[] = {*frame, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(connection);
}

void X11WindowStacking::raise(QWindow& window)
{
    xcb_connection_t* connection = stackingConnection(window);
    if (!connection || !window.isVisible())
        return;
    // Without a sibling, "above" means above all siblings.
    const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, xcb_window_t(window.winId()), XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(connection);
}

} // namespace pierlane
