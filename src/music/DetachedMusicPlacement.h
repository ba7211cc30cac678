#pragma once

// Where the floating music player sits on a screen: pure geometry on global
// rectangles in Qt's coordinates (origin at the top left, y downward). The
// player hangs from the top right of the screen's available area (or just
// below the rectangle it grew out of), comes back where the user left it, and
// never leaves the available area.

#include "foundation/FiniteRect.h"

#include <QRectF>

#include <optional>

namespace pierlane::DetachedMusicPlacement {

// Largest size with the lyrics closed, and largest height with them open.
inline constexpr double width = 396;
inline constexpr double collapsedHeight = 236;
inline constexpr double expandedHeight = 500;
// The margin of `resized`, the largest margin of `frame`, and the gap under
// the anchor (or under the top of the area) of a first placement.
inline constexpr double margin = 12;
// The share of the smaller side of the available area that bounds the margin
// of `frame`, so that a tiny area still gets a panel.
inline constexpr double marginShare = 0.25;

// All coordinates finite, width and height not negative.
inline bool valid(const QRectF& rect) { return isFiniteRect(rect); }

// The collapsed frame on a screen whose available area is `visibleFrame`:
// the bottom-left corner of `previous` when there is one, otherwise flush
// with the right edge and 12 points below the anchor's bottom edge (or below
// the top of the area), clamped into the area. A previous frame or anchor
// that is not finite (isFiniteRect) counts as absent. None for an available
// area that is not finite or has no width or no height.
std::optional<QRectF> frame(const std::optional<QRectF>& previous, const std::optional<QRectF>& anchor,
                            const QRectF& visibleFrame);

// The same panel at the lyrics-closed or lyrics-open size inside the area
// inset by 12: its top-left corner stays where it was as far as the area
// allows, and it grows or shrinks downward. None when either rectangle is not
// finite, the area is empty, or no room is left after the margin.
std::optional<QRectF> resized(const QRectF& frame, bool expanded, const QRectF& visibleFrame);

} // namespace pierlane::DetachedMusicPlacement
