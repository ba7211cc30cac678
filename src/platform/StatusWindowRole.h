#pragma once

// The window manager's picture of the status item's own window, used where
// the desktop has no system tray to hold the item: a small ordinary window
// kept above the other windows, shown on every desktop, and left out of
// taskbars and pagers, so that the application's menu stays in reach
// whatever else is on screen; it is marked as PierLane's status item.
//
// The window manager forgets a window's desktop and state when the window is
// withdrawn, so the owner applies the role again before every show.

class QWindow;

namespace pierlane {

class StatusWindowRole {
public:
    // The property on the window (CARDINAL, value 1) that says "this is
    // PierLane's status item", so that another process can find it.
    static constexpr const char* markerName = "_PIERLANE_STATUS_ITEM";
    static constexpr unsigned markerValue = 1;

    virtual ~StatusWindowRole() = default;

    // Gives the role to a window whose native window exists (QWindow::create())
    // and is not mapped yet. Where there is no window manager to tell (the
    // offscreen platform of tests) it does nothing.
    virtual void apply(QWindow& window) = 0;
};

} // namespace pierlane
