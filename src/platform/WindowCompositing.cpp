#include "platform/WindowCompositing.h"

#include "platform/linux/X11WindowCompositing.h"
#include "platform/memory/MemoryWindowCompositing.h"

#include <QGuiApplication>

namespace pierlane {

void WindowCompositing::setInputShape(WId, const std::optional<QRegion>&)
{
}

std::optional<QRegion> WindowCompositing::inputShape(WId)
{
    return std::nullopt;
}

WindowCompositing& WindowCompositing::system()
{
    static WindowCompositing* const backend = []() -> WindowCompositing* {
        // The offscreen platform offers an X11 native interface too, but it
        // shows nothing on a display: only a session on xcb has a compositor.
        if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb"))
            return new X11WindowCompositing;
        return new MemoryWindowCompositing;
    }();
    return *backend;
}

} // namespace pierlane
