#pragma once

// Brings one of our windows to the user when they open it again: a window
// they minimised comes back as it was before (a maximised one stays
// maximised), is shown, ordered front and becomes the active window. On a
// desktop without a taskbar opening the window again is the user's only way
// back to it.

class QWidget;

namespace pierlane {

class WindowActivation;

// `window` is a top-level widget. `activation` asks the window system for
// it as the user's request (mapped again, raised and activated); without one
// only Qt's own requests are made.
void bringWindowToFront(QWidget& window, WindowActivation* activation);

} // namespace pierlane
