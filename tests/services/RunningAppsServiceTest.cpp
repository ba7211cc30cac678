/*
 * Checks which apps appear on the right side of the dock: running apps that are not pinned, then
 * recent ones until there are three. The composing function is tested directly with lists, then
 * through the service, which combines its stored snapshot with the configuration passed in.
 */
#include "dock/apps/RunningAppsService.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

RunningDockApp running(qint32 pid, const QString& name)
{
    return {pid, name, QStringLiteral("/apps/%1.desktop").arg(name), false, true};
}

// Recent apps have no process, so they get distinct negative ids: place 0 gives -1 and place 3
// gives -4.
RunningDockApp recent(qint32 place, const QString& name)
{
    return {-1 - place, name, QStringLiteral("/apps/%1.desktop").arg(name), false, false};
}

QStringList names(const QList<RunningDockApp>& apps)
{
    QStringList result;
    for (const RunningDockApp& app : apps)
        result.append(app.name);
    return result;
}

} // namespace

TEST(RunningAppsService, RecentAppsFillTheRightSideUpToThree)
{
    const QList<AppShortcut> pins{AppShortcut::create("/apps/a.desktop"), AppShortcut::create("/apps/./b.desktop"),
                                  AppShortcut::create("/apps/c.desktop")};
    // Holds a repeat of "x" and names that are also pinned or running, so filling up has something
    // to skip.
    const QList<RunningDockApp> recents{recent(0, "a"), recent(1, "x"), recent(2, "x"), recent(3, "d"),
                                        recent(4, "y"), recent(5, "z")};
    struct Case {
        const char* name;
        QList<RunningDockApp> running;
        int pinnedLimit;
        bool showRecent;
        QStringList expected;
    };
    // In the first case "a" is pinned and hidden, which leaves "d". Of the recent apps, "a" is
    // pinned, "x" is taken once, "d" is already shown and "y" makes three, so "z" is not reached.
    // With a limit of 1 only "a" counts as pinned, so the running "c" appears although it has a
    // shortcut. A negative limit acts like zero.
    const std::vector<Case> cases{
        {"pinned running apps hide; recent fill to three",
         {running(10, "a"), running(11, "d")}, 3, true, {"d", "x", "y"}},
        {"three unpinned running apps take no recent", {running(10, "p"), running(11, "q"), running(12, "r")}, 3,
         true, {"p", "q", "r"}},
        {"no recent when switched off", {running(10, "a"), running(11, "d")}, 3, false, {"d"}},
        {"shortcuts beyond the limit hide nothing", {running(10, "a"), running(11, "c")}, 1, true, {"c", "x", "d"}},
        {"a limit of zero pins nothing", {}, 0, true, {"a", "x", "d"}},
        {"a negative limit pins nothing", {running(10, "a")}, -2, true, {"a", "x", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(RunningAppsService::composeRight(c.running, recents, pins, c.pinnedLimit, c.showRecent)),
                  c.expected);
    }
}

TEST(RunningAppsService, RightAppsFollowTheSnapshotAndTheConfiguration)
{
    RunningAppsService service;
    int changed = 0;
    QObject::connect(&service, &RunningAppsService::snapshotChanged, [&] { ++changed; });
    const RunningAppsSnapshot snapshot{{running(10, "p")}, {recent(0, "x")}};
    service.setSnapshot(snapshot);
    // Setting an equal snapshot again must not send the signal, hence the count of one.
    service.setSnapshot(snapshot);
    EXPECT_EQ(changed, 1);

    DockConfiguration configuration = DockConfiguration::standard();
    // Without shortcuts nothing is pinned, so "p" cannot be hidden by the standard configuration's
    // own apps.
    configuration.shortcuts = {};
    EXPECT_EQ(names(service.rightApps(configuration)), (QStringList{"p", "x"}));
    configuration.showRecentApps = false;
    EXPECT_EQ(names(service.rightApps(configuration)), (QStringList{"p"}));
}
