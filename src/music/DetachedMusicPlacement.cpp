/*
 * Computes the player's rectangle from the available area: the area is shrunk by a margin, the
 * size is capped to what remains, a wanted corner is chosen and then clamped. frame() gives a
 * collapsed placement and resized() switches an existing one between the two heights. Nothing is
 * kept between calls.
 */
#include "music/DetachedMusicPlacement.h"

#include <algorithm>
#include <cmath>

namespace pierlane::DetachedMusicPlacement {

namespace {

bool hasArea(const QRectF& rect)
{
    return isFiniteRect(rect) && rect.width() > 0 && rect.height() > 0;
}

// The left edge kept inside [area.left, area.right - width], the right bound
// winning when the two cross.
double clampedLeft(double wanted, const QRectF& area, double panelWidth)
{
    return std::min(std::max(wanted, area.left()), area.right() - panelWidth);
}

// The top edge kept inside [area.top, area.bottom - height], the top bound
// winning when the two cross, so a panel never reaches over the top.
double clampedTop(double wanted, const QRectF& area, double panelHeight)
{
    return std::max(std::min(wanted, area.bottom() - panelHeight), area.top());
}

} // namespace

std::optional<QRectF> frame(const std::optional<QRectF>& previous, const std::optional<QRectF>& anchor,
                            const QRectF& visibleFrame)
{
    if (!hasArea(visibleFrame))
        return std::nullopt;
    // An area of 1000 by 800 gives min(12, 200) = 12; one of 40 by 20 gives min(12, 5) = 5 and
    // still leaves 30 by 10.
    const double inset = std::min(margin, marginShare * std::min(visibleFrame.width(), visibleFrame.height()));
    const QRectF area = visibleFrame.adjusted(inset, inset, -inset, -inset);
    const double panelWidth = std::min(area.width(), width);
    const double panelHeight = std::min(area.height(), collapsedHeight);

    const std::optional<QRectF> from = previous && isFiniteRect(*previous) ? previous : std::nullopt;
    const std::optional<QRectF> under = anchor && isFiniteRect(*anchor) ? anchor : std::nullopt;
    double left = 0;
    double top = 0;
    if (from) {
        // The bottom-left corner stays.
        left = from->left();
        // A previous frame with its bottom at 700 gets its top at 700 - 236 = 464, even if it was
        // 500 high.
        top = from->bottom() - panelHeight;
    } else {
        left = area.right() - panelWidth;
        // Without an anchor the gap comes on top of the inset, so the panel normally starts 24
        // below the visible top.
        top = (under ? under->bottom() : area.top()) + margin;
    }
    return QRectF(clampedLeft(left, area, panelWidth), clampedTop(top, area, panelHeight), panelWidth, panelHeight);
}

std::optional<QRectF> resized(const QRectF& frame, bool expanded, const QRectF& visibleFrame)
{
    if (!isFiniteRect(frame) || !hasArea(visibleFrame))
        return std::nullopt;
    const QRectF area = visibleFrame.adjusted(margin, margin, -margin, -margin);
    const double panelWidth = std::min(area.width(), width);
    const double panelHeight = std::min(area.height(), expanded ? expandedHeight : collapsedHeight);
    // The margin here is the full 12, so a side of 24 or less leaves no room.
    if (!(panelWidth > 0) || !(panelHeight > 0))
        return std::nullopt;
    return QRectF(clampedLeft(frame.left(), area, panelWidth), clampedTop(frame.top(), area, panelHeight), panelWidth,
                  panelHeight);
}

} // namespace pierlane::DetachedMusicPlacement
