#include "platform/DockWindowRole.h"

#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace pierlane {

namespace {

// A dynamic property of the QWindow, so the placement lives exactly as long
// as the window and every role instance reads the same value.
constexpr const char* dockPlacementProperty = "_pierlaneDockDesktopPlacement";
// The same for the frame whose edge the window keeps.
constexpr const char* dockReservedEdgeProperty = "_pierlaneDockReservedEdge";

} // namespace

std::optional<DockEdgeStrut> bottomEdgeStrut(const QRect& frame, const QRect& root, const QList<QRect>& screens)
{
    if (frame.isEmpty() || !root.contains(frame))
        return std::nullopt;
    // The monitor the panel rests on holds its bottom middle.
    const QPoint foot(frame.center().x(), frame.bottom());
    const auto own = std::find_if(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.contains(foot); });
    if (own == screens.end())
        return std::nullopt;
    // The strut reaches from the panel's top down to the root's bottom edge,
    // over the panel's columns; a monitor below the panel's own would lose
    // its area to it. (A monitor showing the same area as the panel's own
    // loses nothing.)
    const QRect kept(frame.left(), frame.top(), frame.width(), root.bottom() - frame.top() + 1);
    for (const QRect& screen : screens) {
        if (screen != *own && screen.intersects(kept))
            return std::nullopt;
    }
    return DockEdgeStrut{quint32(root.bottom() + 1 - frame.top()), quint32(frame.left() - root.left()),
                         quint32(frame.right() - root.left())};
}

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

std::optional<QRect> DockWindowRole::reservedEdge(const QWindow& window)
{
    const QVariant stored = window.property(dockReservedEdgeProperty);
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    return stored.toRect();
}

void DockWindowRole::rememberReservedEdge(QWindow& window, const std::optional<QRect>& frame)
{
    window.setProperty(dockReservedEdgeProperty, frame ? QVariant(*frame) : QVariant());
}

} // namespace pierlane
