/*
 * Stores the new position before signalling the move, so that listeners already read it.
 */
#include "platform/memory/MemoryPointerMonitor.h"

namespace pierlane {

MemoryPointerMonitor::~MemoryPointerMonitor()
{
    // Called here because virtual calls from the base destructor would no longer reach this class.
    stopAll();
}

bool MemoryPointerMonitor::startWatching()
{
    if (!m_available)
        return false;
    ++m_starts;
    return true;
}

void MemoryPointerMonitor::moveTo(const QPoint& position)
{
    m_position = position;
    if (isWatching())
        emit moved();
}

} // namespace pierlane
