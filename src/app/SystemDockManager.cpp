/*
 * Publishes a flag: setEnabled stores the new value before emitting, so directly connected slots
 * read it already changed, and a repeated request emits nothing.
 */
#include "app/SystemDockManager.h"

namespace pierlane {

SystemDockManager& SystemDockManager::shared()
{
    static SystemDockManager* instance = new SystemDockManager; // lives for the process
    return *instance;
}

SystemDockManager::SystemDockManager(QObject* parent)
    : QObject(parent)
{
}

void SystemDockManager::setEnabled(bool on)
{
    m_desired = on;
    if (m_enabled == m_desired)
        return;
    m_enabled = m_desired;
    emit enabledChanged(m_enabled);
}

} // namespace pierlane
