#pragma once

// What a view that opens beside the dock asks of the window carrying the
// dock, when that window is the shell's floating panel: the capture-privacy
// registry the panel obeys, and attaching a child window above the panel.
// The panel implements it; a view finds it with dynamic_cast on the dock
// window it was given.

class QWidget;

namespace pierlane {

class OverlayPrivacyController;

class DockPanelHost {
public:
    virtual ~DockPanelHost() = default;

    virtual OverlayPrivacyController& overlayPrivacy() const = 0;
    virtual void addChildWindowAbove(QWidget* child) = 0;
};

} // namespace pierlane
