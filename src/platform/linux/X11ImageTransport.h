#pragma once

// How Qt hands the pixels of our windows to the X server. Through the shared
// memory extension, a repaint of pixels the server may still be reading from
// the last one first waits for a round trip to the server, which also wakes
// Qt's X reader thread: a face that redraws the same small patch every
// second (the clock's seconds hand, a reading rolling in) then costs three
// wake-ups a frame instead of one. Through the socket a repaint is one write
// that the server answers with nothing, and the patches the dock repaints are
// small enough that copying them costs less than the round trip.

namespace pierlane::X11ImageTransport {

// Chooses the socket for the application object made after this call,
// unless the user's environment already chose (QT_XCB_NO_MITSHM).
void preferSocket();

} // namespace pierlane::X11ImageTransport
