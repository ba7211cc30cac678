#pragma once

// The window manager's picture of the dock panel: a dock-type window kept
// above ordinary windows, shown on every desktop, left out of taskbars and
// pagers, never given the input focus by the window manager, and marked so
// that another process (the watchdog, a second instance) can find the panel
// on the display without guessing by size or position.
//
// The window manager forgets a window's desktop and state when the window is
// withdrawn, so the owner applies the role again before every show.

class QWindow;

namespace pierlane {

class DockWindowRole {
public:
    // The property on the panel's native window (CARDINAL, value 1) that
    // says "this is PierLane's dock panel".
    static constexpr const char* panelMarkerName = "_PIERLANE_DOCK_PANEL";
    static constexpr unsigned panelMarkerValue = 1;

    virtual ~DockWindowRole() = default;

    // Gives the role to a window whose native window exists (QWidget::winId()
    // or QWindow::create()) and is not mapped yet. On a platform without a
    // window manager to tell (the offscreen platform of tests) it does nothing.
    virtual void apply(QWindow& window) = 0;

    // The backend for the running display: X11 when the application runs on
    // the xcb platform, otherwise one that does nothing.
    static DockWindowRole& system();
};

} // namespace pierlane
