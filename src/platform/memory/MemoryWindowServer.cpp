/*
 * Keeps the window list in stacking order, the last entry being the topmost, together with the id
 * of the active window. The actions need an open server and a known id, change the list at once
 * and queue a single notice. The setters work while closed too, but then send nothing, and the
 * readers answer empty until open() succeeds.
 */
#include "platform/memory/MemoryWindowServer.h"

#include <QMetaObject>

namespace pierlane {

bool MemoryWindowServer::open()
{
    if (m_available)
        m_open = true;
    return m_open;
}

void MemoryWindowServer::close()
{
    m_open = false;
}

QList<ServerWindow> MemoryWindowServer::windows() const
{
    return m_open ? m_windows : QList<ServerWindow>();
}

std::optional<quint32> MemoryWindowServer::activeWindow() const
{
    return m_open ? m_active : std::nullopt;
}

bool MemoryWindowServer::activate(quint32 id)
{
    const qsizetype index = indexOf(id);
    if (!m_open || index < 0)
        return false;
    // Moved to the end to raise it: with windows 1, 2, 3, activating 1 leaves 2, 3, 1.
    ServerWindow window = m_windows.takeAt(index);
    window.minimized = false;
    m_windows.append(window);
    m_active = id;
    announceLater();
    return true;
}

bool MemoryWindowServer::minimize(quint32 id)
{
    const qsizetype index = indexOf(id);
    if (!m_open || index < 0)
        return false;
    m_windows[index].minimized = true;
    if (m_active == id)
        m_active.reset();
    announceLater();
    return true;
}

bool MemoryWindowServer::close(quint32 id)
{
    const qsizetype index = indexOf(id);
    if (!m_open || index < 0)
        return false;
    m_windows.removeAt(index);
    if (m_active == id)
        m_active.reset();
    announceLater();
    return true;
}

void MemoryWindowServer::setWindows(const QList<ServerWindow>& windows)
{
    m_windows = windows;
    // An active window missing from the new list is dropped, so that activeWindow() does not name
    // a window that is gone.
    if (m_active && indexOf(*m_active) < 0)
        m_active.reset();
    announce();
}

void MemoryWindowServer::setActiveWindow(std::optional<quint32> id)
{
    m_active = id;
    announce();
}

qsizetype MemoryWindowServer::indexOf(quint32 id) const
{
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].id == id)
            return i;
    }
    return -1;
}

void MemoryWindowServer::announce()
{
    if (m_open)
        emit changed();
}

void MemoryWindowServer::announceLater()
{
    // A notice is already queued and will cover this change as well.
    if (m_announcing)
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so an action taken inside a changed() slot queues a fresh
            // notice.
            m_announcing = false;
            announce();
        },
        Qt::QueuedConnection);
}

} // namespace pierlane
