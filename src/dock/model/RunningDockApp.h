#pragma once

// One running or recently used application as the dock shows it, and the
// published list of them.

#include "dock/model/DockConfiguration.h"

#include <QList>
#include <QString>

namespace pierlane {

struct RunningDockApp {
    qint32 id = 0;     // process id; for a recent app -1 - its place in the history
    QString name;
    QString path;      // desktop-entry path as reported or as stored
    bool active = false;
    bool running = false;

    // The standardized path: how the rail and the pins identify the app.
    QString stableID() const;

    // The apps without those pinned by the first max(limit, 0) shortcuts.
    static QList<RunningDockApp> unpinned(const QList<RunningDockApp>& apps,
                                          const QList<AppShortcut>& shortcuts, int limit);
    // The frontmost app traded into the last visible place when it would fall
    // at or past `visibleCount`; otherwise `apps` unchanged.
    static QList<RunningDockApp> displayOrder(const QList<RunningDockApp>& apps, qsizetype visibleCount);

    friend bool operator==(const RunningDockApp&, const RunningDockApp&) = default;
};

struct RunningAppsSnapshot {
    QList<RunningDockApp> apps;   // running, in display order
    QList<RunningDockApp> recent; // history entries that still exist, newest first

    friend bool operator==(const RunningAppsSnapshot&, const RunningAppsSnapshot&) = default;
};

} // namespace pierlane
