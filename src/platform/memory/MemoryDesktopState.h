#pragma once

// A desktop driven by tests: they set the current desktop, the active window
// and the window list; each setter announces a real change as the window
// manager would. Reads are counted and may be made from any thread.

#include "platform/DesktopState.h"

#include <QMutex>

#include <atomic>

namespace pierlane {

class MemoryDesktopState : public DesktopState {
    Q_OBJECT
public:
    using DesktopState::DesktopState;

    bool open() override;
    void close() override;
    bool isOpen() const override;

    std::optional<quint64> currentDesktop() const override;
    std::optional<DesktopWindow> activeWindow() const override;
    QList<DesktopWindow> windows() const override;

    void setOpenSucceeds(bool succeeds) { m_openSucceeds = succeeds; }
    // Emits currentDesktopChanged() when the value changes.
    void setCurrentDesktop(std::optional<quint64> desktop);
    // Emits activeWindowChanged() when another window (or none) becomes
    // active, activeWindowStateChanged() when the same window changes its
    // full-screen or hidden state.
    void setActiveWindow(std::optional<DesktopWindow> window);
    void setWindows(const QList<DesktopWindow>& windows);

    int readCount() const { return m_reads; }

private:
    mutable QMutex m_mutex;
    bool m_openSucceeds = true;
    bool m_open = false;
    std::optional<quint64> m_desktop;
    std::optional<DesktopWindow> m_active;
    QList<DesktopWindow> m_windows;
    mutable std::atomic<int> m_reads = 0;
};

} // namespace pierlane
