#pragma once

// Where a tool window first appears: in the middle of the primary screen's
// work area (the screen without the panels and docks that keep an edge), as
// a newly opened window does, and never starting outside it, so that its
// title bar is in reach.

class QRect;
class QWidget;

namespace pierlane::WindowPlacement {

// Moves `window` so that its frame is centred on the primary screen's
// available area; a window larger than the area keeps its size and its
// top-left corner inside the area. Without a screen it stays where it is.
void centreOnPrimaryScreen(QWidget* window);

// The same inside `area`.
void centreIn(QWidget* window, const QRect& area);

} // namespace pierlane::WindowPlacement
