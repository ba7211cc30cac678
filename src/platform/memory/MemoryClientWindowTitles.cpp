/*
 * Returns a copy of the windows a test has set, or nothing while the list is marked unreadable,
 * with one mutex guarding all state.
 */
#include "platform/memory/MemoryClientWindowTitles.h"

#include <QMutexLocker>

namespace pierlane {

std::optional<QList<ClientWindowTitle>> MemoryClientWindowTitles::read(std::chrono::milliseconds)
{
    QMutexLocker lock(&m_mutex);
    // Failed reads count as well; the timeout plays no part.
    ++m_reads;
    if (m_unreadable)
        return std::nullopt;
    return m_windows;
}

void MemoryClientWindowTitles::setWindows(const QList<ClientWindowTitle>& windows)
{
    QMutexLocker lock(&m_mutex);
    m_windows = windows;
}

void MemoryClientWindowTitles::setUnreadable(bool unreadable)
{
    QMutexLocker lock(&m_mutex);
    m_unreadable = unreadable;
}

int MemoryClientWindowTitles::readCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_reads;
}

} // namespace pierlane
