/*
 * Derives an app's identity from its path and hands list filtering and ordering to
 * RunningAppsOrdering, so those rules have one home.
 */
#include "dock/model/RunningDockApp.h"

#include "dock/model/RunningAppsOrdering.h"
#include "foundation/StandardizedPath.h"

namespace pierlane {

// Computed from path on each call, so it follows a changed path.
QString RunningDockApp::stableID() const
{
    return standardizedPath(path);
}

QList<RunningDockApp> RunningDockApp::unpinned(const QList<RunningDockApp>& apps,
                                               const QList<AppShortcut>& shortcuts, int limit)
{
    return RunningAppsOrdering::unpinned(apps, shortcuts, limit);
}

QList<RunningDockApp> RunningDockApp::displayOrder(const QList<RunningDockApp>& apps, qsizetype visibleCount)
{
    return RunningAppsOrdering::displayOrder(apps, visibleCount);
}

} // namespace pierlane
