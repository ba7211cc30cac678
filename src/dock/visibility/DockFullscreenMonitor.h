#pragma once

// Re-reads the Space of the dock's display and, at most once per window
// interval, the window state of its screen.
//
// Nothing here polls. The window manager announces what a poll would find
// (a desktop switch, a new active window, a window entering or leaving full
// screen, and the front application's window events), and the controller
// calls tick() on each of those announcements: the Space is re-read on every
// tick, the windows only when `windowInterval` has passed since the last
// window read. When a tick finds the window read throttled, the monitor
// schedules exactly one trailing tick at lastWindowRead + windowInterval, so
// the last change of a burst is never lost; while nothing happens no timer
// runs. Main thread only.

#include "dock/visibility/DockVisibilityEnvironment.h"

#include <QObject>

#include <functional>
#include <limits>
#include <memory>

namespace pierlane {

class DockFullscreenMonitor {
public:
    static constexpr double fullscreenInterval = 0.4; // window reads while full screen is in front
    static constexpr double observedInterval = 2;     // while the front application's window events arrive
    static constexpr double defaultInterval = 0.75;   // otherwise

    // `schedule` runs the trailing tick; `context` going away drops it.
    DockFullscreenMonitor(DockScheduler schedule, QObject* context);
    ~DockFullscreenMonitor();

    // Stores the interval, the clock and both callbacks (replacing earlier
    // ones) and starts following; a trailing tick already scheduled stays.
    void start(double windowInterval, std::function<double()> now, std::function<void()> refreshSpace,
               std::function<void()> refreshWindows);
    // One announcement: re-reads the Space, and the windows unless throttled.
    // Does nothing while stopped.
    void tick();
    // Drops the callbacks and any trailing tick; the next start() reads the
    // windows on its first tick.
    void stop();

    bool running() const { return m_running; }
    double windowInterval() const { return m_windowInterval; }
    double lastWindowRead() const { return m_lastWindowRead; }
    bool trailingTickPending() const { return m_trailing != nullptr; }

private:
    DockScheduler m_schedule;
    QObject* m_context = nullptr;
    bool m_running = false;
    double m_lastWindowRead = -std::numeric_limits<double>::infinity();
    std::function<void()> m_refreshSpace;
    std::function<void()> m_refreshWindows;
    std::function<double()> m_now;
    double m_windowInterval = defaultInterval;
    // Set while a trailing tick is scheduled; cleared to cancel it.
    std::shared_ptr<bool> m_trailing;
    // Goes false with the monitor, so a trailing tick never reaches a
    // destroyed one.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pierlane
