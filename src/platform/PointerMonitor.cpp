#include "platform/PointerMonitor.h"

namespace pierlane {

PointerMonitor::~PointerMonitor()
{
    // The backend has stopped watching in its own destructor; only the
    // bookkeeping is left.
    for (const QMetaObject::Connection& connection : std::as_const(m_destroyedConnections))
        disconnect(connection);
}

bool PointerMonitor::subscribe(const QObject* holder)
{
    if (!holder)
        return false;
    if (m_holders.contains(holder))
        return true;
    if (!m_watching) {
        if (!startWatching())
            return false;
        m_watching = true;
    }
    m_holders.insert(holder);
    m_destroyedConnections.insert(holder, connect(holder, &QObject::destroyed, this,
                                                  [this, holder] { unsubscribe(holder); }));
    return true;
}

void PointerMonitor::unsubscribe(const QObject* holder)
{
    if (!m_holders.remove(holder))
        return;
    disconnect(m_destroyedConnections.take(holder));
    if (m_holders.isEmpty() && m_watching) {
        m_watching = false;
        stopWatching();
    }
}

void PointerMonitor::stopAll()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_destroyedConnections))
        disconnect(connection);
    m_destroyedConnections.clear();
    m_holders.clear();
    if (m_watching) {
        m_watching = false;
        stopWatching();
    }
}

} // namespace pierlane
