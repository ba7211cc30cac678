#include "dock/apps/RunningAppsService.h"

#include "dock/apps/RunningAppsOrdering.h"
#include "foundation/StandardizedPath.h"

namespace pierlane {

RunningAppsService::RunningAppsService(DefaultAppUsageTracker* defaultAppUsage, QObject* parent)
    : QObject(parent)
    , m_defaultAppUsage(defaultAppUsage)
{
}

void RunningAppsService::setSnapshot(const RunningAppsSnapshot& snapshot)
{
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

void RunningAppsService::start()
{
    if (m_started)
        return;
    m_started = true;
    ++m_startCount;
}

void RunningAppsService::stop()
{
    m_started = false;
    ++m_stopCount;
}

void RunningAppsService::open(const QString& path)
{
    m_openedPaths.append(standardizedPath(path));
}

QList<RunningDockApp> RunningAppsService::rightApps(const DockConfiguration& configuration) const
{
    return RunningAppsOrdering::rightApps(m_snapshot, configuration);
}

QList<RunningDockApp> RunningAppsService::composeRight(const QList<RunningDockApp>& running,
                                                       const QList<RunningDockApp>& recent,
                                                       const QList<AppShortcut>& shortcuts, int pinnedLimit,
                                                       bool showRecent)
{
    return RunningAppsOrdering::composeRight(running, recent, shortcuts, pinnedLimit, showRecent);
}

} // namespace pierlane
