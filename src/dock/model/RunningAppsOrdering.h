#pragma once

// The pure rules behind the running-apps service: in which order running
// applications are listed, which history entries show as recent ones, how the
// history changes, and which applications stand right of the pinned ones.
// Every path comparison goes through the standardized path; the unchanged path
// is what is kept and shown.

#include "dock/model/RunningDockApp.h"
#include "dock/model/DockConfiguration.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pierlane::RunningAppsOrdering {

// The most history entries kept.
inline constexpr qsizetype historyLimit = 24;
// Recent applications only top the right side up to this many applications.
inline constexpr qsizetype rightSideFill = 3;

// Whether a file or folder exists at a path; injected so the rules run without
// touching the file system.
using PathExists = std::function<bool(const QString& path)>;
bool fileExists(const QString& path);

// Orders names the way a file manager does: by the current locale, ignoring
// case, digit runs compared by value ("App 2" before "App 10"). Negative,
// zero or positive.
int compareNames(const QString& left, const QString& right);

// The counted running applications (in the workspace's order) in display
// order: applications of `previous` keep their places; new ones (a relaunch has
// a new id) follow all of them in name order. With an empty `previous` the
// whole list is in name order.
QList<RunningDockApp> runningOrder(const QList<RunningDockApp>& counted, const QList<RunningDockApp>& previous);

// A recent application's name: its desktop entry's localized Name, else the
// last path component without its extension (ApplicationName::of).
QString recentName(const QString& path);

// The recent list of a history (newest first): one entry per history entry
// whose file still exists, its id -1 - its place in the history. Missing ones
// are skipped here and stay in the history.
QList<RunningDockApp> recentApps(const QStringList& history, const PathExists& exists = fileExists);

// The snapshot a refresh publishes: the counted applications in display order
// against `current`, and the recent list of the history.
RunningAppsSnapshot refreshed(const RunningAppsSnapshot& current, const QList<RunningDockApp>& counted,
                              const QStringList& history, const PathExists& exists = fileExists);

// The history after an application at `path` was activated: every entry naming
// the same application removed, `path` as given at the front, at most
// historyLimit entries.
QStringList recordActivation(const QStringList& history, const QString& path);

// The history without the entries naming the same application as `path`.
QStringList removingRecent(const QStringList& history, const QString& path);

// `apps` without those pinned by the first max(limit, 0) shortcuts, order kept.
QList<RunningDockApp> unpinned(const QList<RunningDockApp>& apps, const QList<AppShortcut>& shortcuts, int limit);

// The unpinned running applications, topped up to rightSideFill with recent
// ones that are neither running nor pinned, each application once.
QList<RunningDockApp> composeRight(const QList<RunningDockApp>& running, const QList<RunningDockApp>& recent,
                                   const QList<AppShortcut>& shortcuts, int pinnedLimit, bool showRecent);

// composeRight for a snapshot and a configuration (showRecentApps absent counts
// as true).
QList<RunningDockApp> rightApps(const RunningAppsSnapshot& snapshot, const DockConfiguration& configuration);

// When `visibleCount` > 0 and the first active entry would fall at or past
// `visibleCount`, it trades places with the last visible entry, so the
// frontmost application is never folded into the overflow menu.
QList<RunningDockApp> displayOrder(const QList<RunningDockApp>& apps, qsizetype visibleCount);

} // namespace pierlane::RunningAppsOrdering
