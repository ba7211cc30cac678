#pragma once

// The window-system backends a process of the application uses on its
// display, chosen in one place: the X11 ones when the application runs on
// the xcb platform, none otherwise (the platform layer then answers with its
// in-memory ones, as the offscreen platform of renderers and tests wants),
// and the desktop's file manager for showing files.
// Made once the application object exists; while it lives the views, the
// notch and the dock reach these through the platform layer.

#include <memory>

namespace pierlane {

class AppWindowAccess;
class FileReveal;
class DockWindowRole;
class FloatingPanelRole;
class WindowCompositing;
class Workspace;

class SessionBackends {
public:
    SessionBackends();
    ~SessionBackends();

    SessionBackends(const SessionBackends&) = delete;
    SessionBackends& operator=(const SessionBackends&) = delete;

private:
    std::unique_ptr<FileReveal> m_fileReveal;
    std::unique_ptr<WindowCompositing> m_compositing;
    std::unique_ptr<FloatingPanelRole> m_floatingPanelRole;
    std::unique_ptr<DockWindowRole> m_dockWindowRole;
    Workspace* m_workspace = nullptr;
    std::shared_ptr<AppWindowAccess> m_windowAccess;
};

} // namespace pierlane
