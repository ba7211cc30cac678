#pragma once

// Hands the keyboard to one of our windows that the window manager never
// focuses by itself (the dock panel, the notch), while a text field in it is
// being edited, and gives it back to the window that had it when editing
// ends. The window keeps its role (a dock stays a dock); it only accepts the
// keyboard between take() and giveBack().

#include <QtGlobal>

class QWindow;

namespace pierlane {

class WindowKeyboardFocus {
public:
    virtual ~WindowKeyboardFocus() = default;

    // Gives `window` the keyboard, remembering the window that had it.
    // `timestamp` is the time of the user's event that asked for it (the
    // server's time of a click; 0: now). False when it cannot be asked for
    // (no native window, no window system to ask).
    virtual bool take(QWindow& window, quint32 timestamp) = 0;

    // Gives the keyboard back to the window that had it before take(), when
    // `window` still has it, and lets `window` refuse the keyboard again.
    // Does nothing for a window that was not given the keyboard.
    virtual void giveBack(QWindow& window) = 0;

    // Whether take() was called for `window` without giveBack() since.
    virtual bool holds(const QWindow& window) const = 0;
};

} // namespace pierlane
