#include "dock/apps/RunningDockApp.h"

#include "foundation/StandardizedPath.h"

#include <QSet>

namespace pierlane {

QString RunningDockApp::stableID() const
{
    return standardizedPath(path);
}

QList<RunningDockApp> RunningDockApp::unpinned(const QList<RunningDockApp>& apps,
                                               const QList<AppShortcut>& shortcuts, int limit)
{
    QSet<QString> pinned;
    for (qsizetype i = 0; i < std::min<qsizetype>(std::max(limit, 0), shortcuts.size()); ++i)
        pinned.insert(standardizedPath(shortcuts.at(i).path));
    QList<RunningDockApp> result;
    for (const RunningDockApp& app : apps) {
        if (!pinned.contains(app.stableID()))
            result.append(app);
    }
    return result;
}

} // namespace pierlane
