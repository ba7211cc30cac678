#include "platform/AppWindowAccess.h"

#include "platform/linux/X11AppWindowAccess.h"
#include "platform/memory/MemoryAppWindowAccess.h"

#include <QGuiApplication>

namespace pierlane {

std::shared_ptr<AppWindowAccess> defaultAppWindowAccess()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_shared<X11AppWindowAccess>();
    return std::make_shared<MemoryAppWindowAccess>();
}

} // namespace pierlane
