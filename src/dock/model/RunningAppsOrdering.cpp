#include "dock/model/RunningAppsOrdering.h"

#include "foundation/StandardizedPath.h"
#include "platform/ApplicationName.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <limits>

namespace pierlane::RunningAppsOrdering {

namespace {

QCollator nameCollator()
{
    // The C locale compares code points only, without case folding or digit
    // runs; names are then ordered by the language-neutral English rules.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

QSet<QString> pinnedPaths(const QList<AppShortcut>& shortcuts, int limit)
{
    QSet<QString> pinned;
    const qsizetype count = std::min<qsizetype>(std::max(limit, 0), shortcuts.size());
    for (qsizetype i = 0; i < count; ++i)
        pinned.insert(standardizedPath(shortcuts.at(i).path));
    return pinned;
}

} // namespace

bool fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

int compareNames(const QString& left, const QString& right)
{
    return nameCollator().compare(left, right);
}

QList<RunningDockApp> runningOrder(const QList<RunningDockApp>& counted, const QList<RunningDockApp>& previous)
{
    QHash<qint32, qsizetype> positions;
    for (qsizetype i = 0; i < previous.size(); ++i)
        positions.insert(previous.at(i).id, i);
    const auto rank = [&](const RunningDockApp& app) {
        return positions.value(app.id, std::numeric_limits<qsizetype>::max());
    };
    const QCollator collator = nameCollator();
    QList<RunningDockApp> result = counted;
    std::stable_sort(result.begin(), result.end(), [&](const RunningDockApp& a, const RunningDockApp& b) {
        const qsizetype rankA = rank(a);
        const qsizetype rankB = rank(b);
        if (rankA != rankB)
            return rankA < rankB;
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}

QString recentName(const QString& path)
{
    return ApplicationName::of(path);
}

QList<RunningDockApp> recentApps(const QStringList& history, const PathExists& exists)
{
    QList<RunningDockApp> result;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const QString& entry = history.at(i);
        if (exists(entry))
            result.append({static_cast<qint32>(-1 - i), recentName(entry), entry, false, false});
    }
    return result;
}

RunningAppsSnapshot refreshed(const RunningAppsSnapshot& current, const QList<RunningDockApp>& counted,
                              const QStringList& history, const PathExists& exists)
{
    return {runningOrder(counted, current.apps), recentApps(history, exists)};
}

QStringList recordActivation(const QStringList& history, const QString& path)
{
    QStringList result = removingRecent(history, path);
    result.prepend(path);
    if (result.size() > historyLimit)
        result.resize(historyLimit);
    return result;
}

QStringList removingRecent(const QStringList& history, const QString& path)
{
    const QString key = standardizedPath(path);
    QStringList result;
    for (const QString& entry : history) {
        if (standardizedPath(entry) != key)
            result.append(entry);
    }
    return result;
}

QList<RunningDockApp> unpinned(const QList<RunningDockApp>& apps, const QList<AppShortcut>& shortcuts, int limit)
{
    const QSet<QString> pinned = pinnedPaths(shortcuts, limit);
    QList<RunningDockApp> result;
    for (const RunningDockApp& app : apps) {
        if (!pinned.contains(app.stableID()))
            result.append(app);
    }
    return result;
}

QList<RunningDockApp> composeRight(const QList<RunningDockApp>& running, const QList<RunningDockApp>& recent,
                                   const QList<AppShortcut>& shortcuts, int pinnedLimit, bool showRecent)
{
    // The pinned paths are standardized for both steps below: each once.
    const StandardizedPathScope paths;
    QList<RunningDockApp> result = unpinned(running, shortcuts, pinnedLimit);
    if (!showRecent || result.size() >= rightSideFill)
        return result;
    // Pinned running applications count as seen too: they stand left of here.
    QSet<QString> seen = pinnedPaths(shortcuts, pinnedLimit);
    for (const RunningDockApp& app : running)
        seen.insert(app.stableID());
    for (const RunningDockApp& app : recent) {
        if (result.size() == rightSideFill)
            break;
        const QString key = app.stableID();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(app);
    }
    return result;
}

QList<RunningDockApp> rightApps(const RunningAppsSnapshot& snapshot, const DockConfiguration& configuration)
{
    return composeRight(snapshot.apps, snapshot.recent, configuration.shortcuts, configuration.maximumPinnedApps(),
                        configuration.showRecentApps.value_or(true));
}

QList<RunningDockApp> displayOrder(const QList<RunningDockApp>& apps, qsizetype visibleCount)
{
    if (visibleCount <= 0)
        return apps;
    const auto active = std::find_if(apps.cbegin(), apps.cend(), [](const RunningDockApp& app) { return app.active; });
    const qsizetype position = active - apps.cbegin();
    if (active == apps.cend() || position < visibleCount)
        return apps;
    QList<RunningDockApp> result = apps;
    result.swapItemsAt(position, visibleCount - 1);
    return result;
}

} // namespace pierlane::RunningAppsOrdering
