/*
 * Passes the window straight to the shared pinning helper, keeping no state.
 */
#include "platform/linux/X11FloatingPanelRole.h"

#include "platform/linux/X11PinnedWindow.h"

namespace pierlane {

void X11FloatingPanelRole::apply(QWindow& window)
{
    pinQtWindowOnEveryDesktop(window);
}

} // namespace pierlane
