#include "dock/visibility/DesktopSpaceState.h"

#include <QScreen>

namespace pierlane {

std::optional<DesktopSpace> DesktopSpaceState::read(const QRect& display, const DesktopState& desktop)
{
    if (display.isEmpty())
        return std::nullopt;
    const std::optional<quint64> current = desktop.currentDesktop();
    if (!current)
        return std::nullopt;
    const std::optional<DesktopWindow> active = desktop.activeWindow();
    const bool fullscreen = active && active->fullscreen && !active->hidden && active->isOnDesktop(*current)
        && display.contains(active->frame.center());
    return DesktopSpace{*current, fullscreen};
}

QRect DesktopSpaceState::displayFrame(const QScreen* screen)
{
    if (!screen)
        return {};
    const QRect geometry = screen->geometry();
    const QSize size = (QSizeF(geometry.size()) * screen->devicePixelRatio()).toSize();
    return QRect(geometry.topLeft(), size);
}

} // namespace pierlane
