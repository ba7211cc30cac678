#pragma once

// Which Space a display shows and whether it is a full-screen one. Here a
// Space is an EWMH desktop: one desktop spans every monitor, so the display
// is named by its frame (in the window manager's global device pixels, see
// displayFrame) and it shows a full-screen Space while the active window is
// full screen on that monitor. The probe asks the window manager each time and
// may run off the main thread.

#include "platform/DesktopState.h"

#include <QRect>

#include <optional>

class QScreen;

namespace pierlane {

struct DesktopSpace {
    quint64 id = 0;
    bool fullscreen = false;

    bool operator==(const DesktopSpace&) const = default;
};

class DesktopSpaceState {
public:
    // None when the display is unknown (an empty frame) or the current
    // desktop cannot be read.
    static std::optional<DesktopSpace> read(const QRect& display, const DesktopState& desktop);

    // A screen's frame in the window manager's coordinates: Qt keeps a
    // screen's top-left corner in device pixels and scales its size.
    static QRect displayFrame(const QScreen* screen);
};

} // namespace pierlane
