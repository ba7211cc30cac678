#pragma once

// Application windows held in memory, for tests: the test scripts each
// process's windows, the trust, how long the calls take and which of them
// fail; the actions act at once, as a simple window manager would. Every call
// is counted, so a test can tell what reached the windows.

#include "platform/AppWindowAccess.h"

#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <chrono>
#include <functional>

namespace pierlane {

class MemoryAppWindowAccess : public AppWindowAccess {
public:
    struct Window {
        quint32 id = 0;
        qint32 pid = 0;
        std::optional<QString> title;
        bool minimized = false;
        bool minimizeSettable = true;
        bool closeEnabled = true;
        // The state cannot be read: minimized() answers nothing.
        bool stateUnreadable = false;
    };

    bool isTrusted() override;
    std::optional<QList<quint32>> windows(qint32 pid, std::chrono::milliseconds timeout) override;
    AppWindowFacts window(quint32 id, std::chrono::milliseconds timeout) override;
    AppWindowAccessResult setMinimized(quint32 id, bool minimized) override;
    AppWindowAccessResult raise(quint32 id) override;
    AppWindowAccessResult setMain(quint32 id) override;
    AppWindowAccessResult pressClose(quint32 id) override;

    // The test's side.
    void setTrusted(bool trusted);
    // Replaces every window; their order is the order of the list.
    void setWindows(const QList<Window>& windows);
    void removeWindow(quint32 id);
    QList<Window> allWindows() const;
    std::optional<Window> find(quint32 id) const;
    // The process whose window list cannot be read at all.
    void setUnavailable(std::optional<qint32> pid);
    // Every listing and every window read takes this long.
    void setListDelay(std::chrono::milliseconds delay);
    void setWindowDelay(std::chrono::milliseconds delay);
    // While held, a listing waits (after the delay) until released: the test
    // decides when a listing ends.
    void holdListings(bool hold);
    // How many listings have started (including those waiting in a hold).
    int listingsStarted() const;
    // The result every action gives instead of acting, when set.
    void setActionFailure(std::optional<AppWindowAccessResult> result);
    // The window raised last, and the one made main last.
    std::optional<quint32> raised() const;
    std::optional<quint32> mainWindow() const;
    // Close presses received, by window.
    QList<quint32> closePresses() const;
    // When true, a close press removes the window (an application that
    // closes without asking).
    void setCloseRemoves(bool removes);

private:
    qsizetype indexOf(quint32 id) const;
    AppWindowAccessResult act(quint32 id, const std::function<void(Window&)>& change);

    mutable QMutex m_mutex;
    QWaitCondition m_released;
    bool m_trusted = true;
    QList<Window> m_windows;
    std::optional<qint32> m_unavailable;
    std::chrono::milliseconds m_listDelay{0};
    std::chrono::milliseconds m_windowDelay{0};
    bool m_hold = false;
    int m_listingsStarted = 0;
    std::optional<AppWindowAccessResult> m_actionFailure;
    std::optional<quint32> m_raised;
    std::optional<quint32> m_main;
    QList<quint32> m_closePresses;
    bool m_closeRemoves = true;
};

} // namespace pierlane
