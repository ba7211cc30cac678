#pragma once

// Window events driven by tests: they decide whether the process is
// trusted, which windows an application has, which requests fail, and fire
// events at the installed registrations. A hook runs before each request on
// the registering thread, so a test can hold a registration mid-way or move
// its clock there.

#include "platform/WindowEvents.h"

#include <QMap>
#include <QSet>

#include <memory>

namespace pierlane {

class MemoryWindowEvents : public WindowEvents {
public:
    MemoryWindowEvents();
    ~MemoryWindowEvents() override;

    bool trusted() const override;
    std::unique_ptr<WindowEventRegistration> createObserver(qint64 pid, double requestTimeout) override;

    void setTrusted(bool trusted);
    void setCreateFails(bool fails);
    // The windows of `pid`, front first; none: they cannot be read.
    void setWindows(qint64 pid, std::optional<QList<quint64>> windows);
    // Every request for `kind` fails (or succeeds again).
    void setFailing(WindowEventKind kind, bool fails);
    // Runs before each request, on the registering thread; `window` is set
    // for a window-level request.
    void setBeforeRequest(std::function<void(WindowEventKind kind, std::optional<quint64> window)> hook);

    // Main thread: delivers `kind` to every installed registration of `pid`
    // that asked for it (for `window` when it is a window-level event).
    // Answers how many received it.
    int fire(qint64 pid, WindowEventKind kind, std::optional<quint64> window = std::nullopt);

    int createdCount() const;
    int installedCount() const;
    // Registrations that exist, installed or not.
    int liveCount() const;
    // The windows of `pid`'s installed registrations that get window-level
    // events, and the kinds each one gets.
    QMap<quint64, QSet<WindowEventKind>> watchedWindows(qint64 pid) const;
    QSet<WindowEventKind> applicationEvents(qint64 pid) const;
    double lastRequestTimeout() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace pierlane
