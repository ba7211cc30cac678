#pragma once

// Events of one application's windows, as the desktop reports them: its
// focused window changed, it opened a window, one of its windows moved,
// was resized, minimised or restored; and the overview modes of the system
// Dock process where the desktop has them. A registration is built step by
// step (off the main thread: every call until install() may block on the
// desktop), then installed on the main thread, which is where its events
// are delivered from then on.

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

enum class WindowEventKind {
    // Application-level events.
    focusedWindowChanged,
    windowCreated,
    // Window-level events.
    windowResized,
    windowMoved,
    windowMiniaturized,
    windowDeminiaturized,
    // The overview modes of the system Dock process (application-level).
    exposeShowAllWindows,
    exposeShowFrontWindows,
    exposeShowDesktop,
    exposeExit,
};

// The event's name as the rest of the application knows it
// ("AXWindowMoved", "AXExposeExit", …).
QString windowEventName(WindowEventKind kind);
// Whether the event belongs to the overview modes.
bool isExposeEvent(WindowEventKind kind);

// One application's registration.
class WindowEventRegistration {
public:
    virtual ~WindowEventRegistration() = default;

    // Asks for an application-level event; false when it cannot be had.
    virtual bool addApplicationEvent(WindowEventKind kind) = 0;
    // The application's windows, front first; none when they cannot be read.
    virtual std::optional<QList<quint64>> windows() = 0;
    // Asks for a window-level event of one window; false when it cannot be
    // had.
    virtual bool addWindowEvent(quint64 window, WindowEventKind kind) = 0;
    // Main thread: from now on every event asked for reaches `deliver`, on
    // the main thread.
    virtual void install(std::function<void(WindowEventKind kind)> deliver) = 0;
    // Main thread: no event is delivered any more. Safe when not installed.
    virtual void remove() = 0;
};

class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // Whether this process may follow other applications' windows. Any
    // thread.
    virtual bool trusted() const = 0;
    // Starts a registration for process `pid`; each request it makes waits
    // at most `requestTimeout` seconds for the application. None when no
    // registration can be made. Any thread.
    virtual std::unique_ptr<WindowEventRegistration> createObserver(qint64 pid, double requestTimeout) = 0;
};

} // namespace pierlane
