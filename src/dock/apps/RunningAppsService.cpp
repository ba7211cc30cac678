#include "dock/apps/RunningAppsService.h"

#include "foundation/StandardizedPath.h"

#include <QSet>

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
    return composeRight(m_snapshot.apps, m_snapshot.recent, configuration.shortcuts,
                        configuration.maximumPinnedApps(), configuration.showRecentApps.value_or(true));
}

QList<RunningDockApp> RunningAppsService::composeRight(const QList<RunningDockApp>& running,
                                                       const QList<RunningDockApp>& recent,
                                                       const QList<AppShortcut>& shortcuts, int pinnedLimit,
                                                       bool showRecent)
{
    QList<RunningDockApp> result = RunningDockApp::unpinned(running, shortcuts, pinnedLimit);
    if (!showRecent || result.size() > 2)
        return result;
    QSet<QString> seen;
    for (const RunningDockApp& app : running)
        seen.insert(app.stableID());
    for (qsizetype i = 0; i < std::min<qsizetype>(std::max(pinnedLimit, 0), shortcuts.size()); ++i)
        seen.insert(standardizedPath(shortcuts.at(i).path));
    const qsizetype room = 3 - result.size();
    qsizetype taken = 0;
    for (const RunningDockApp& app : recent) {
        if (taken == room)
            break;
        const QString key = app.stableID();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(app);
        ++taken;
    }
    return result;
}

} // namespace pierlane
