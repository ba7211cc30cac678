#include "app/SessionBackends.h"

#include "platform/AppWindowAccess.h"
#include "platform/DockWindowRole.h"
#include "platform/FileReveal.h"
#include "platform/FloatingPanelRole.h"
#include "platform/WindowCompositing.h"
#include "platform/WindowServerWorkspace.h"
#include "platform/Workspace.h"
#include "platform/linux/FreedesktopFileReveal.h"
#include "platform/linux/X11AppWindowAccess.h"
#include "platform/linux/X11DockWindowRole.h"
#include "platform/linux/X11FloatingPanelRole.h"
#include "platform/linux/X11WindowCompositing.h"
#include "platform/linux/X11WindowServer.h"

#include <QGuiApplication>

namespace pierlane {

SessionBackends::SessionBackends()
{
    // The dock's role reads the window's own connection, so it is safe (and
    // does nothing) off the X display as well.
    m_fileReveal = std::make_unique<FreedesktopFileReveal>();
    setDefaultFileReveal(m_fileReveal.get());
    m_dockWindowRole = std::make_unique<X11DockWindowRole>();
    DockWindowRole::setSystem(m_dockWindowRole.get());
    // The offscreen platform offers an X11 native interface too, but it shows
    // nothing on a display: only a session on xcb has a compositor and a
    // window manager to tell.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_compositing = std::make_unique<X11WindowCompositing>();
    WindowCompositing::setSystem(m_compositing.get());
    m_floatingPanelRole = std::make_unique<X11FloatingPanelRole>();
    FloatingPanelRole::setSystem(m_floatingPanelRole.get());
    m_windowAccess = std::make_shared<X11AppWindowAccess>();
    setDefaultAppWindowAccess(m_windowAccess);
    // The workspace and its window server live as long as the application
    // object, which may outlast these backends' owner.
    QObject* owner = QCoreApplication::instance();
    auto* server = new X11WindowServer(QString(), owner);
    if (server->open()) {
        m_workspace = new WindowServerWorkspace(server, WindowServerWorkspace::systemEnvironment(), owner);
        setDefaultWorkspace(m_workspace);
    } else {
        delete server;
    }
}

SessionBackends::~SessionBackends()
{
    if (m_workspace)
        setDefaultWorkspace(nullptr);
    if (m_windowAccess)
        setDefaultAppWindowAccess(nullptr);
    if (m_floatingPanelRole)
        FloatingPanelRole::setSystem(nullptr);
    if (m_compositing)
        WindowCompositing::setSystem(nullptr);
    DockWindowRole::setSystem(nullptr);
    setDefaultFileReveal(nullptr);
}

} // namespace pierlane
