#include "platform/WindowCompositing.h"

#include "platform/linux/X11WindowCompositing.h"
#include "platform/memory/MemoryWindowCompositing.h"

#include <QGuiApplication>

namespace pierlane {

WindowCompositing& WindowCompositing::system()
{
    static WindowCompositing* const backend = []() -> WindowCompositing* {
        if (qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return new X11WindowCompositing;
        return new MemoryWindowCompositing;
    }();
    return *backend;
}

} // namespace pierlane
