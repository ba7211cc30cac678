#pragma once

// The window manager's picture of a floating panel of ours that the user may
// move about (the detached music player): an ordinary managed window without
// decorations, kept above other windows, shown on every desktop (STICKY and
// desktop 0xFFFFFFFF), and left out of taskbars and pagers.
//
// The window manager forgets a window's desktop and state when the window is
// withdrawn, so the owner applies the role again before every show.

class QWindow;

namespace pierlane {

class FloatingPanelRole {
public:
    virtual ~FloatingPanelRole() = default;

    // Gives the role to a window whose native window exists (QWindow::create())
    // and is not mapped yet.
    virtual void apply(QWindow& window) = 0;
};

} // namespace pierlane
