#include "platform/linux/X11FloatingPanelRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QWindow>

namespace pierlane {

void X11FloatingPanelRole::apply(QWindow& window)
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = application ? application->connection() : nullptr;
    if (!connection || !window.handle())
        return;
    pinWindowOnEveryDesktop(connection, xcb_window_t(window.winId()), window.isVisible());
    xcb_flush(connection);
}

} // namespace pierlane
