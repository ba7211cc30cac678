#include "platform/Workspace.h"

#include "platform/WindowServerWorkspace.h"
#include "platform/linux/X11WindowServer.h"
#include "platform/memory/MemoryWorkspace.h"

#include <QGuiApplication>

namespace pierlane {

Workspace* defaultWorkspace()
{
    static QPointer<Workspace> workspace;
    if (workspace)
        return workspace;
    QObject* owner = QCoreApplication::instance();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* server = new X11WindowServer(QString(), owner);
        if (server->open()) {
            auto* x11 = new WindowServerWorkspace(server, WindowServerWorkspace::systemEnvironment(), owner);
            workspace = x11;
            return workspace;
        }
        delete server;
    }
    workspace = new MemoryWorkspace(owner);
    return workspace;
}

} // namespace pierlane
