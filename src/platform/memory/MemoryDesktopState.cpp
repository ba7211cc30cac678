/*
 * Holds a desktop picture that tests change and readers query under one mutex. While closed,
 * queries answer empty and setters store without a signal; the stored values show again after
 * open().
 */
#include "platform/memory/MemoryDesktopState.h"

#include <QMutexLocker>

namespace pierlane {

bool MemoryDesktopState::open()
{
    QMutexLocker lock(&m_mutex);
    // An open state stays open even if opening has since been set to fail.
    if (!m_open)
        m_open = m_openSucceeds;
    return m_open;
}

void MemoryDesktopState::close()
{
    QMutexLocker lock(&m_mutex);
    m_open = false;
}

bool MemoryDesktopState::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

std::optional<quint64> MemoryDesktopState::currentDesktop() const
{
    ++m_reads;
    QMutexLocker lock(&m_mutex);
    return m_open ? m_desktop : std::nullopt;
}

std::optional<DesktopWindow> MemoryDesktopState::activeWindow() const
{
    ++m_reads;
    QMutexLocker lock(&m_mutex);
    return m_open ? m_active : std::nullopt;
}

QList<DesktopWindow> MemoryDesktopState::windows() const
{
    ++m_reads;
    QMutexLocker lock(&m_mutex);
    return m_open ? m_windows : QList<DesktopWindow>{};
}

void MemoryDesktopState::setCurrentDesktop(std::optional<quint64> desktop)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_desktop == desktop)
            return;
        m_desktop = desktop;
        if (!m_open)
            return;
    }
    // Emitted after the lock is dropped, because a directly connected slot may call
    // currentDesktop(), which takes the same non-recursive mutex.
    emit currentDesktopChanged();
}

void MemoryDesktopState::setActiveWindow(std::optional<DesktopWindow> window)
{
    bool otherWindow = false;
    bool otherState = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_active == window)
            return;
        otherWindow = !m_active || !window || m_active->id != window->id;
        // Both windows exist once otherWindow is false, so they can be dereferenced. If neither
        // flag ends up true, the new value is stored without a signal.
        otherState = !otherWindow && (m_active->fullscreen != window->fullscreen || m_active->hidden != window->hidden);
        m_active = window;
        if (!m_open)
            return;
    }
    if (otherWindow)
        emit activeWindowChanged();
    else if (otherState)
        emit activeWindowStateChanged();
}

void MemoryDesktopState::setWindows(const QList<DesktopWindow>& windows)
{
    QMutexLocker lock(&m_mutex);
    m_windows = windows;
}

} // namespace pierlane
