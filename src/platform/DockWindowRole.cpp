#include "platform/DockWindowRole.h"

#include <QVariant>
#include <QWindow>

namespace pierlane {

namespace {

// A dynamic property of the QWindow, so the placement lives exactly as long
// as the window and every role instance reads the same value.
constexpr const char* dockPlacementProperty = "_pierlaneDockDesktopPlacement";

} // namespace

DockDesktopPlacement DockWindowRole::placement(const QWindow& window)
{
    const QVariant stored = window.property(dockPlacementProperty);
    if (stored.isValid() && stored.toInt() == int(DockDesktopPlacement::activeDesktop))
        return DockDesktopPlacement::activeDesktop;
    return DockDesktopPlacement::everyDesktop;
}

void DockWindowRole::rememberPlacement(QWindow& window, DockDesktopPlacement placement)
{
    window.setProperty(dockPlacementProperty, int(placement));
}

} // namespace pierlane
