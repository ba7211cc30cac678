#pragma once

// Where a tool window first appears: in the middle of the primary screen's
// free area (without panels and docks), as a newly opened window does.

class QWidget;

namespace pierlane::WindowPlacement {

// Moves `window` so that its present size is centred on the primary
// screen's available area; without a screen it stays where it is.
void centreOnPrimaryScreen(QWidget* window);

} // namespace pierlane::WindowPlacement
