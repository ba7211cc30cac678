#include "platform/linux/X11StatusWindowRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QWindow>

namespace pierlane {

void X11StatusWindowRole::apply(QWindow& window)
{
    xcb_connection_t* connection = pinQtWindowOnEveryDesktop(window);
    if (!connection)
        return;
    const xcb_atom_t marker = pinnedWindowAtom(connection, StatusWindowRole::markerName);
    if (marker == XCB_ATOM_NONE)
        return;
    writePinnedWindowCardinal(connection, xcb_window_t(window.winId()), marker, StatusWindowRole::markerValue);
    xcb_flush(connection);
}

} // namespace pierlane
