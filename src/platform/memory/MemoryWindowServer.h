#pragma once

// A window list held in memory, for tests: the test sets the windows and the
// active one; the actions act as a simple window manager would, at once, and
// announce it the way a real window manager's notice arrives: from the event
// loop, after the action has returned (several actions, one notice).

#include "platform/WindowServer.h"

namespace pierlane {

class MemoryWindowServer : public WindowServer {
    Q_OBJECT
public:
    using WindowServer::WindowServer;

    // Whether open() succeeds.
    void setAvailable(bool available) { m_available = available; }

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }

    QList<ServerWindow> windows() const override;
    std::optional<quint32> activeWindow() const override;

    // Activating restores a minimised window, raises it to the top and makes
    // it active; minimising a window takes the focus from it; closing one
    // removes it. changed() follows in the next turn of the event loop.
    bool activate(quint32 id) override;
    bool minimize(quint32 id) override;
    bool close(quint32 id) override;

    // The test's side; each announces changed() at once while open.
    void setWindows(const QList<ServerWindow>& windows);
    void setActiveWindow(std::optional<quint32> id);

private:
    qsizetype indexOf(quint32 id) const;
    void announce();
    void announceLater();

    bool m_available = true;
    bool m_open = false;
    QList<ServerWindow> m_windows;
    std::optional<quint32> m_active;
    bool m_announcing = false;
};

} // namespace pierlane
