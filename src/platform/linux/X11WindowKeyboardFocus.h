#pragma once

// The keyboard hand-off on X11, over Qt's own connection. Taking the
// keyboard lets the window accept it (WM_HINTS input true; the window type is
// left alone), asks the window manager to activate it as a pager would
// (_NET_ACTIVE_WINDOW, source indication 2, with the user's timestamp) and,
// as window managers do not activate every window type (a dock, an
// override-redirect notch), sets the input focus on it as well. Giving it
// back activates and focuses the window that was active before, when our
// window still has the keyboard, or leaves the focus with the pointer's
// window when there was none; the window then refuses the keyboard again.
//
// On any other platform, or for a window without a native window, it does
// nothing.

#include "platform/WindowKeyboardFocus.h"

#include <QHash>

namespace pierlane {

class X11WindowKeyboardFocus : public WindowKeyboardFocus {
public:
    bool take(QWindow& window, quint32 timestamp) override;
    void giveBack(QWindow& window) override;
    bool holds(const QWindow& window) const override { return m_previous.contains(&window); }

private:
    // The window that was active before each holder took the keyboard
    // (XCB_WINDOW_NONE when none was).
    QHash<const QWindow*, quint32> m_previous;
};

} // namespace pierlane
