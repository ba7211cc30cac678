/*
 * Registrations last only while the backend is open: close() drops them all, and deliver() emits
 * just for codes registered since, while the counts and attempt lists carry on across reopenings.
 */
#include "platform/memory/MemorySpaces.h"

namespace pierlane {

bool MemorySpaces::open()
{
    ++m_openCount;
    // An open backend stays open, so setOpenSucceeds(false) matters only after a close().
    if (m_open)
        return true;
    m_open = m_openSucceeds;
    return m_open;
}

bool MemorySpaces::registerNotification(quint32 code)
{
    m_attempts.append(code);
    if (!m_open || m_refused.contains(code))
        return false;
    m_registered.insert(code);
    return true;
}

void MemorySpaces::removeNotification(quint32 code)
{
    m_removals.append(code);
    m_registered.remove(code);
}

void MemorySpaces::close()
{
    ++m_closeCount;
    m_open = false;
    m_registered.clear();
}

bool MemorySpaces::deliver(quint32 code)
{
    if (!m_open || !m_registered.contains(code))
        return false;
    emit notified(code);
    return true;
}

} // namespace pierlane
