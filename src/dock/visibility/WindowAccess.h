#pragma once

// Access to other applications' windows, as the user grants it.

#include <QRect>
#include <QtGlobal>

#include <optional>

namespace pierlane {
class AppNotifications;
class DesktopState;
class PermissionSettingsHandoff;
}

namespace pierlane::WindowAccess {

// How close a window's frame must come to a target, in each of x, y, width
// and height, to be taken for it.
constexpr int frameTolerance = 3;

// Whether `frame` lies within frameTolerance of `target` in x, y, width and
// height.
bool framesMatch(const QRect& frame, const QRect& target);

// Whether the window of process `pid` whose frame is `target` is full
// screen: the state the window manager keeps for it. None when no window of
// that process matches or the windows cannot be read. Any thread.
std::optional<bool> fullscreen(qint64 pid, const QRect& target, const DesktopState& desktop);


// Asks the user for access to other applications' windows, the way the
// desktop offers it: a permission focus session on the window that has the
// focus, around the desktop's prompt and its settings page. Does not wait for
// the answer. X11 grants the access without asking, so there is no prompt to
// show; `handoff` still offers the settings. The session is announced on
// `notifications`. Answers whether a settings page opened; on false the caller
// shows PermissionSettingsHandoff::failedText. Main thread.
bool request(PermissionSettingsHandoff& handoff, AppNotifications& notifications);

} // namespace pierlane::WindowAccess
