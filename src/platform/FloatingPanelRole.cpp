#include "platform/FloatingPanelRole.h"

#include "platform/linux/X11FloatingPanelRole.h"
#include "platform/memory/MemoryFloatingPanelRole.h"

#include <QGuiApplication>

namespace pierlane {

FloatingPanelRole& FloatingPanelRole::system()
{
    static FloatingPanelRole* const backend = []() -> FloatingPanelRole* {
        if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb"))
            return new X11FloatingPanelRole;
        return new MemoryFloatingPanelRole;
    }();
    return *backend;
}

} // namespace pierlane
