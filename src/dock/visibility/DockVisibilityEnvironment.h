#pragma once

// The system readers of the dock visibility controller. The shell builds the
// standard set over the session's platform backends; a test passes its own
// (a scripted clock and scheduler, a scripted pointer) and may switch system
// observation off. Every reader is called on the main thread.

#include "dock/visibility/DesktopSpaceState.h"
#include "dock/visibility/WindowStateSnapshot.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QScreen;
class QWidget;

namespace pierlane {

class DesktopState;
class DockWindowRole;
class KeyboardMonitor;
class PointerMonitor;
class Spaces;
class UserDefaults;
class WindowEvents;
class Workspace;

// Runs `work` once, on the main thread, `seconds` after now on the
// environment's clock; `context` going away drops it. Cancelling is the
// caller's affair (the work checks a token first).
using DockScheduler = std::function<void(double seconds, QObject* context, std::function<void()> work)>;

// What a window-state read is asked about: rectangles in the window
// manager's global coordinates.
struct WindowStateRequest {
    QRect screen;
    QRect dock;
    std::optional<qint64> frontPID;
    QRect display; // the display's frame; empty when unknown
    bool detectOverlap = false;
};

struct DockVisibilityEnvironment {
    // When false the controller installs no system subscriptions, monitors
    // or window observers and never arms the edge trigger.
    bool observesSystemEvents = true;
    // Whether the panel is really exposed on screen.
    std::function<bool(QWidget* panel)> panelExposed;
    std::function<bool()> reduceMotion;
    // A monotonic clock in seconds; every delay, dwell and deadline is
    // measured on it.
    std::function<double()> now;
    // The wall clock in seconds; only the pointer throttle reads it.
    std::function<double()> wallClock;
    // Schedules delayed work on the same clock.
    DockScheduler schedule;
    // The pointer in global coordinates of the application's screens.
    std::function<QPointF()> pointerLocation;
    // A bit mask of the buttons held; 0 when none.
    std::function<int()> pressedMouseButtons;
    std::function<bool()> shiftPressed;
    // Whether the panel is on the given Space; none when that cannot be told.
    std::function<std::optional<bool>(QWidget* panel, quint64 space)> panelOnSpace;
    // The current Space of a screen and whether it is a full-screen one;
    // none when it cannot be told.
    std::function<std::optional<DesktopSpace>(QScreen* screen)> currentSpace;
    // Reads the window state and hands the snapshot to `done` on the main
    // thread (at once or later).
    std::function<void(const WindowStateRequest& request, std::function<void(WindowStateSnapshot)> done)> windowState;
    // The screens in order, the primary one first.
    std::function<QList<QScreen*>()> screens;
    // The process in front, when there is one.
    std::function<std::optional<qint64>()> frontPID;
    // The system Dock's process, whose overview events are followed; none
    // when there is none (always on X11, which has no system Dock process).
    std::function<std::optional<qint64>()> systemDockPID;
    // Records one line of the dock's motion trace; absent: nothing is recorded.
    std::function<void(const QString& line)> trace;

    // Sources of system events the controller subscribes to while it
    // observes the system; any may be absent.
    DesktopState* desktop = nullptr;     // desktop switches, active window and full screen
    PointerMonitor* pointer = nullptr;   // pointer motion, without polling
    KeyboardMonitor* keyboard = nullptr; // mouse buttons and Shift
    Spaces* spaces = nullptr;            // the window server's Space notices
    Workspace* workspace = nullptr;      // sleep and wake
    UserDefaults* defaults = nullptr;    // the behaviour preferences, re-read when they change
    // Reads and sets the panel's desktop (the shell hands in the session's
    // role); when unset, a role with no window manager to tell, kept in
    // ownWindowRole.
    DockWindowRole* windowRole = nullptr;
    std::shared_ptr<DockWindowRole> ownWindowRole;
    // The window events of the front application and the system Dock; shared
    // because a registration being built off the main thread still uses it.
    std::shared_ptr<WindowEvents> windowEvents;

    // The readers over the session's backends: the pointer, buttons and Shift
    // from the monitors (falling back to Qt), Spaces and window state from
    // the desktop, the monotonic clock and Qt timers. Unset readers of a
    // hand-made environment are filled the same way by the controller.
    static DockVisibilityEnvironment standard(DesktopState* desktop, PointerMonitor* pointer,
                                              KeyboardMonitor* keyboard, Spaces* spaces, Workspace* workspace);
    // Fills every unset reader with the standard one.
    void completeWithStandardReaders();
};

} // namespace pierlane
