#include "widgets/kit/WindowToFront.h"

#include "platform/WindowActivation.h"

#include <QWidget>
#include <QWindow>

namespace pierlane {

void bringWindowToFront(QWidget& window, WindowActivation* activation)
{
    // Clearing the minimised state alone keeps a maximised or full-screen
    // window so (showNormal() would drop both); Qt maps the window again.
    const Qt::WindowStates state = window.windowState();
    if (state & Qt::WindowMinimized)
        window.setWindowState(state & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    if (activation && window.windowHandle())
        activation->activate(*window.windowHandle());
}

} // namespace pierlane
