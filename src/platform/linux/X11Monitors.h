#pragma once

// How many monitors an X display shows: the active monitors RandR reports
// for each screen, and one for a screen that reports none (or whose server
// has no RandR 1.5), since the screen itself is then the display. Opens its
// own short connection; safe from any thread.

#include <QString>

namespace pierlane::X11Monitors {

// 0 when the display does not answer. `displayName` like ":0"; empty means
// $DISPLAY.
int count(const QString& displayName = {});

} // namespace pierlane::X11Monitors
