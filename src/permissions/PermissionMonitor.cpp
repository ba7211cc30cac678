#include "permissions/PermissionMonitor.h"

namespace pierlane {

PermissionMonitor::PermissionMonitor(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
{
}

void PermissionMonitor::setSnapshot(const PermissionSnapshot& snapshot)
{
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

void PermissionMonitor::start()
{
    if (m_preview || m_started)
        return;
    m_started = true;
    ++m_startCount;
}

void PermissionMonitor::stop()
{
    ++m_generation;
    m_started = false;
    ++m_stopCount;
}

} // namespace pierlane
