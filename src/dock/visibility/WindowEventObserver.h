#pragma once

// Follows the window events of one application and turns each into an
// in-process notice: "PierLane.missionControlChanged" for the overview
// events (their names begin with "AXExpose"), "PierLane.windowGeometryChanged"
// for every other, with the event's name as the notice's object. The
// controller keeps one on the front application (window events) and one on
// the system Dock process (overview events).
//
// The registration is built on a pool thread, bounded by a deadline, and
// installed on the main thread only if it is still wanted: every stop()
// raises the generation and cancels the build, so a registration built for
// an earlier process or an earlier watch is dropped unseen.

#include "platform/WindowEvents.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppNotifications;

class WindowEventObserver : public QObject {
    Q_OBJECT
public:
    static constexpr double registrationDeadline = 1.5; // seconds for the whole registration
    static constexpr double requestTimeout = 0.12;      // seconds each request may wait for the application
    static constexpr int windowLimit = 12;              // windows that get window-level events

    // `backend` may be absent (then no registration is ever made); `now` is
    // a monotonic clock in seconds, read on the registering thread (a steady
    // clock when unset). The events are posted on `notifications`.
    WindowEventObserver(std::shared_ptr<WindowEvents> backend, AppNotifications& notifications,
                        std::function<double()> now = {}, QObject* parent = nullptr);
    ~WindowEventObserver() override;

    // Watches `pid` (none: stops). Does nothing when the same process is
    // already observed, unless `force`. `missionControl` asks for the
    // overview events instead of the window events.
    void watch(std::optional<qint64> pid, bool missionControl, bool force);
    // Cancels a registration in progress and removes the installed one.
    void stop();

    std::optional<qint64> pid() const { return m_pid; }
    bool observing() const { return m_observing; }
    bool registering() const { return m_task != nullptr; }
    int generation() const { return m_generation; }

    // Called on the main thread after each registration attempt that is
    // still current, also when it failed.
    std::function<void()> changed;

    // The registration itself (blocking; any thread): none when the process
    // is not trusted, cannot be observed, the build is cancelled or the
    // deadline passes before the application-level events are asked for.
    static std::unique_ptr<WindowEventRegistration> build(WindowEvents& backend, qint64 pid, bool missionControl,
                                                          const std::atomic<bool>& cancelled,
                                                          const std::function<double()>& now);
    // Posts the notice of one event.
    static void post(AppNotifications& notifications, WindowEventKind kind);

private:
    struct Task;

    void finish(const std::shared_ptr<Task>& task);

    std::shared_ptr<WindowEvents> m_backend;
    AppNotifications& m_notifications;
    std::function<double()> m_now;
    std::unique_ptr<WindowEventRegistration> m_registration;
    std::shared_ptr<Task> m_task;
    int m_generation = 0;
    std::optional<qint64> m_pid;
    bool m_observing = false;
};

} // namespace pierlane
