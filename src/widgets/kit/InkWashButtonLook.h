#pragma once

// The look of a borderless tool button (a menu button such as "Input format"
// or "Selection", a disclosure title) on whatever surface it sits: while it
// is hovered, pressed or has its menu open, it lies on a faint wash of its
// own text colour. The desktop style draws a light button panel there
// instead, on which the tool windows' light text vanished.
//
// Such a button also lets go of the pointer's hover when its menu closes
// with the pointer elsewhere: the menu takes the pointer while it is open,
// and Qt then never tells the button that the pointer left, so it stayed
// drawn as hovered for good.

class QToolButton;

namespace pierlane {

namespace InkWashButtonLook {

// The wash's opacity over the button's surface.
inline constexpr double hoveredOpacity = 0.085;
inline constexpr double pressedOpacity = 0.14;
inline constexpr double cornerRadius = 6;

// Gives `button` the look; it keeps it for its life. Call it once, whenever
// (a menu set or replaced later is followed as well).
void apply(QToolButton* button);
bool isApplied(const QToolButton* button);

} // namespace InkWashButtonLook

} // namespace pierlane
