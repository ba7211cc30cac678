/*
 * Checks the rules that decide which running and recent applications stand beside the pinned ones,
 * and in what order. Activating or removing an application changes a history of paths; refreshed()
 * turns that history, the running applications and the previous snapshot into a new snapshot;
 * composeRight() leaves out the pinned ones and fills up with recent ones. Paths are compared by
 * what they lead to, so the tests give one entry in several forms. Where the service or
 * RunningDockApp offers the same function, its result is held against the namespace's.
 */
#include "dock/model/RunningAppsOrdering.h"
#include "dock/model/RunningAppsService.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
namespace ordering = pierlane::RunningAppsOrdering;

namespace {

// Without a path the file is named after the application, so "A" built here and "A" built by
// recentOrderedApp() share /apps/A.desktop and count as the same application. The last flag is
// true here and false there, which tells running entries from recent ones.
RunningDockApp runningOrderedApp(qint32 pid, const QString& name, const QString& path = {})
{
    return {pid, name, path.isEmpty() ? QStringLiteral("/apps/%1.desktop").arg(name) : path, false, true};
}

RunningDockApp activeApp(qint32 pid, const QString& name)
{
    RunningDockApp app = runningOrderedApp(pid, name);
    app.active = true;
    return app;
}

// The id is made from the place in the history: place 0 gives -1, place 2 gives -3. Being
// negative, it cannot meet one of the positive ids that running entries have in these tests.
RunningDockApp recentOrderedApp(qint32 place, const QString& name, const QString& path = {})
{
    return {-1 - place, name, path.isEmpty() ? QStringLiteral("/apps/%1.desktop").arg(name) : path, false, false};
}

QStringList orderedNames(const QList<RunningDockApp>& apps)
{
    QStringList result;
    for (const RunningDockApp& app : apps)
        result.append(app.name);
    return result;
}

// name#id, so a relaunch (same name, new id) is told apart.
QStringList namesAndIDs(const QList<RunningDockApp>& apps)
{
    QStringList result;
    for (const RunningDockApp& app : apps)
        result.append(QStringLiteral("%1#%2").arg(app.name).arg(app.id));
    return result;
}

QList<AppShortcut> shortcutsFor(const QStringList& paths)
{
    QList<AppShortcut> result;
    for (const QString& path : paths)
        result.append(AppShortcut::create(path));
    return result;
}

// A real folder with an entry, a symbolic link to its folder, and a second
// link to the entry itself, so paths can be given in several forms.
struct LinkedEntries {
    QTemporaryDir dir;
    QString real;      // <dir>/real/Safari.desktop
    QString viaFolder; // <dir>/link/Safari.desktop
    QString viaFile;   // <dir>/alias.desktop -> real
    QString other;     // <dir>/real/Notes.desktop

    LinkedEntries()
    {
        const QString root = dir.path();
        QDir().mkpath(root + "/real");
        real = root + "/real/Safari.desktop";
        other = root + "/real/Notes.desktop";
        viaFolder = root + "/link/Safari.desktop";
        viaFile = root + "/alias.desktop";
        for (const QString& path : {real, other}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        // Safari.desktop seen through this link is an ordinary file in a linked folder. A
        // comparison that resolved just the last part of a path would miss that, so viaFolder
        // needs the whole path resolved.
        QFile::link(root + "/real", root + "/link");
        QFile::link(real, viaFile);
    }
};

} // namespace

TEST(RunningAppsOrdering, RunningAppsKeepTheirPlacesAndNewOnesFollowInNameOrder)
{
    struct Case {
        const char* name;
        QList<RunningDockApp> counted; // in the workspace's order
        QList<RunningDockApp> previous;
        QStringList expected;
    };
    // Entries are matched with the previous list by id, and those found keep their order there;
    // the rest are sorted by name and put behind them. With Charlie#3 and Alpha#1 before, the new
    // Beta#2 and Aaron#5 are sorted among themselves and follow as Aaron, Beta. The sort has to be
    // stable: term#5 and Term#4 compare equal and stay as the workspace listed them, not in order
    // of id.
    const std::vector<Case> cases{
        {"first refresh: name order, case-insensitive, digits by value",
         {runningOrderedApp(1, "Zed"), runningOrderedApp(2, "app 10"), runningOrderedApp(3, "Safari"), runningOrderedApp(4, "App 2")},
         {},
         {"App 2#4", "app 10#2", "Safari#3", "Zed#1"}},
        {"kept places; a new app follows them all even when its name sorts first",
         {runningOrderedApp(1, "Alpha"), runningOrderedApp(2, "Beta"), runningOrderedApp(3, "Charlie"), runningOrderedApp(5, "Aaron")},
         {runningOrderedApp(3, "Charlie"), runningOrderedApp(1, "Alpha")},
         {"Charlie#3", "Alpha#1", "Aaron#5", "Beta#2"}},
        {"a relaunched app has a new id and counts as new",
         {runningOrderedApp(7, "Alpha"), runningOrderedApp(2, "Beta"), runningOrderedApp(8, "Charlie")},
         {runningOrderedApp(1, "Alpha"), runningOrderedApp(2, "Beta"), runningOrderedApp(3, "Charlie")},
         {"Beta#2", "Alpha#7", "Charlie#8"}},
        {"a gone app leaves no gap",
         {runningOrderedApp(2, "Beta"), runningOrderedApp(1, "Alpha")},
         {runningOrderedApp(9, "Gone"), runningOrderedApp(2, "Beta"), runningOrderedApp(1, "Alpha")},
         {"Beta#2", "Alpha#1"}},
        {"new apps with names equal but for case keep the workspace's order",
         {runningOrderedApp(5, "term"), runningOrderedApp(4, "Term"), runningOrderedApp(6, "Aa")},
         {},
         {"Aa#6", "term#5", "Term#4"}},
        {"nothing runs", {}, {runningOrderedApp(1, "Alpha")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesAndIDs(ordering::runningOrder(c.counted, c.previous)), c.expected);
    }
    // Compared by characters, "10" would come before "9"; the digits are taken as the numbers 9
    // and 10 instead.
    EXPECT_LT(ordering::compareNames("File 9", "file 10"), 0);
    EXPECT_GT(ordering::compareNames("b", "A"), 0);
    EXPECT_EQ(ordering::compareNames("Term", "term"), 0);
}

TEST(RunningAppsOrdering, RecentListShowsExistingEntriesNewestFirst)
{
    // None of these entries is installed in the (private) applications
    // folders, so each is named after its file.
    pierlane::testsupport::ScopedEnvironment systemData("XDG_DATA_DIRS", pierlane::testsupport::privateRoot().toUtf8());
    const QStringList history{"/apps/Safari.desktop", "/gone/Old.desktop", "/apps/org.gnome.Maps.desktop",
                              "/opt/Tool.app/", "/apps/.hidden"};
    const QSet<QString> present{history.at(0), history.at(2), history.at(3), history.at(4)};
    // The ids count places in the full history, before missing entries are dropped:
    // /gone/Old.desktop at place 1 is skipped and its -2 goes to no other entry, so Maps at place
    // 2 gets -3. The name loses just its last extension, and .hidden stays whole, as nothing would
    // be left of it. The path stays as the history has it, slash included.
    const QList<RunningDockApp> expected{
        {-1, "Safari", "/apps/Safari.desktop", false, false},
        {-3, "org.gnome.Maps", "/apps/org.gnome.Maps.desktop", false, false},
        {-4, "Tool", "/opt/Tool.app/", false, false},
        {-5, ".hidden", "/apps/.hidden", false, false},
    };
    EXPECT_EQ(ordering::recentApps(history, [&](const QString& path) { return present.contains(path); }), expected);
    EXPECT_TRUE(ordering::recentApps(history, [](const QString&) { return false; }).isEmpty());
    EXPECT_TRUE(ordering::recentApps({}, [](const QString&) { return true; }).isEmpty());

    // The default check looks at the file system; the history itself is not changed.
    LinkedEntries entries;
    const QStringList onDisk{entries.dir.path() + "/missing.desktop", entries.viaFolder, entries.other};
    EXPECT_EQ(orderedNames(ordering::recentApps(onDisk)), (QStringList{"Safari", "Notes"}));
    EXPECT_EQ(ordering::recentApps(onDisk).first().id, -2);
    EXPECT_EQ(ordering::recentApps(onDisk).first().path, entries.viaFolder);
}

TEST(RunningAppsOrdering, RefreshOrdersRunningAppsAgainstTheCurrentSnapshot)
{
    const RunningAppsSnapshot current{{runningOrderedApp(3, "Charlie"), runningOrderedApp(1, "Alpha")}, {}};
    // Charlie and Alpha keep their places from current although the counted list has Alpha first.
    // Gone fails the check at place 0, which leaves Notes at place 1 with the id -2.
    const RunningAppsSnapshot next = ordering::refreshed(
        current, {runningOrderedApp(1, "Alpha"), runningOrderedApp(4, "Beta"), runningOrderedApp(3, "Charlie")},
        {"/apps/Gone.desktop", "/apps/Notes.desktop"}, [](const QString& path) { return !path.contains("Gone"); });
    EXPECT_EQ(namesAndIDs(next.apps), (QStringList{"Charlie#3", "Alpha#1", "Beta#4"}));
    EXPECT_EQ(namesAndIDs(next.recent), (QStringList{"Notes#-2"}));

    // A refresh of an unchanged workspace gives an equal snapshot, which the
    // service does not publish; a shorter history renumbers the recent ids.
    RunningAppsService service;
    int published = 0;
    // The connected function runs inside setSnapshot(), so the count is up to date when that call
    // returns and no event loop is needed.
    QObject::connect(&service, &RunningAppsService::snapshotChanged, [&] { ++published; });
    service.setSnapshot(next);
    const auto all = [](const QString&) { return true; };
    const QList<RunningDockApp> counted{runningOrderedApp(3, "Charlie"), runningOrderedApp(1, "Alpha"), runningOrderedApp(4, "Beta")};
    // The service's own snapshot is passed in as the current one and comes back equal, so the
    // count stays at 1, from the first setSnapshot().
    service.setSnapshot(ordering::refreshed(service.snapshot(), counted, {"/apps/Gone.desktop", "/apps/Notes.desktop"},
                                            [](const QString& path) { return !path.contains("Gone"); }));
    EXPECT_EQ(published, 1);
    // With the entry before it gone, Notes moves from place 1 to place 0 and its id from -2 to -1.
    // The snapshot now differs although it shows the same applications, so it is published.
    service.setSnapshot(ordering::refreshed(service.snapshot(), counted, {"/apps/Notes.desktop"}, all));
    EXPECT_EQ(published, 2);
    EXPECT_EQ(namesAndIDs(service.snapshot().recent), (QStringList{"Notes#-1"}));
    EXPECT_EQ(namesAndIDs(service.snapshot().apps), (QStringList{"Charlie#3", "Alpha#1", "Beta#4"}));
}

TEST(RunningAppsOrdering, ActivationMovesTheAppToTheFrontOfTheHistory)
{
    LinkedEntries entries;
    QStringList full;
    for (int i = 0; i < 24; ++i)
        full.append(QStringLiteral("/apps/app%1.desktop").arg(i));
    QStringList withSafari = full;
    withSafari[10] = entries.real;

    struct Case {
        const char* name;
        QStringList history;
        QString activated;
        QStringList expected;
    };
    // The expected list is still 24 long, with app23 at its end. This needs the old Safari entry
    // to go before the limit is applied; putting the new one in front and cutting first would lose
    // app23.
    QStringList safariFirst = withSafari;
    safariFirst.removeAt(10);
    safariFirst.prepend(entries.real);
    QStringList newFirst = full.first(23);
    newFirst.prepend("/apps/new.desktop");
    // The activated path goes in front as reported while its other forms are removed: three of the
    // four entries lead to Safari, so two paths remain. In the last case /apps/./x/../a.desktop
    // matches /apps/a.desktop once its dots are cleaned, with no file needed behind it.
    const std::vector<Case> cases{
        {"empty history", {}, "/apps/a.desktop", {"/apps/a.desktop"}},
        {"24 entries with the app among them keep 24", withSafari, entries.real, safariFirst},
        {"a new app with 24 entries drops the oldest", full, "/apps/new.desktop", newFirst},
        {"every form of the same app goes; the reported form is kept",
         {entries.real, "/apps/b.desktop", entries.viaFile, entries.viaFolder},
         entries.viaFolder,
         {entries.viaFolder, "/apps/b.desktop"}},
        {"dots in the path name the same app", {"/apps/b.desktop", "/apps/a.desktop"}, "/apps/./x/../a.desktop",
         {"/apps/./x/../a.desktop", "/apps/b.desktop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ordering::recordActivation(c.history, c.activated), c.expected);
    }
}

TEST(RunningAppsOrdering, RemovingARecentAppMatchesAnyFormOfItsPath)
{
    LinkedEntries entries;
    // Safari is listed twice, as itself and through a link, so one removal has to take out both
    // entries and leave Notes.
    const QStringList history{entries.real, entries.other, entries.viaFile};
    struct Case {
        const char* name;
        QString path;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"through a linked folder", entries.viaFolder, {entries.other}},
        {"through a linked file", entries.viaFile, {entries.other}},
        {"the real path", entries.real, {entries.other}},
        {"an app not in the history", "/apps/none.desktop", history},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ordering::removingRecent(history, c.path), c.expected);
    }
}

TEST(RunningAppsOrdering, RightSideIsUnpinnedRunningAppsToppedUpWithRecentOnes)
{
    // The first pin holds a needless dot, so it matches /apps/Safari.desktop just when paths are
    // cleaned before they are compared.
    const QList<AppShortcut> pins = shortcutsFor({"/apps/./Safari.desktop", "/apps/Notes.desktop", "/apps/Files.desktop"});
    struct Case {
        const char* name;
        QList<RunningDockApp> running;
        QList<RunningDockApp> recent;
        // Counts pins from the front: 3 covers all of them here, 0 or less covers none.
        int pinnedLimit;
        bool showRecent;
        QStringList expected;
    };
    // All unpinned running applications are shown, and recent ones fill up to three places when
    // fewer run. With A and B running and C, A, D recent, C takes the third place; A would be a
    // repeat and D has no room. A running pinned application uses none of the three: with A and
    // Notes running there is still room for B and C. A pin beyond the limit counts as unpinned.
    const std::vector<Case> cases{
        {"running A and B, recents C, A, D",
         {runningOrderedApp(1, "A"), runningOrderedApp(2, "B")}, {recentOrderedApp(0, "C"), recentOrderedApp(1, "A"), recentOrderedApp(2, "D")}, 3, true,
         {"A", "B", "C"}},
        {"pinned Safari is neither right of the pins nor recent",
         {runningOrderedApp(1, "Safari", "/apps/Safari.desktop")}, {recentOrderedApp(0, "Safari", "/apps//Safari.desktop"), recentOrderedApp(1, "C")},
         3, true, {"C"}},
        {"a pinned app that does not run is not recent either",
         {}, {recentOrderedApp(0, "Notes"), recentOrderedApp(1, "C"), recentOrderedApp(2, "D"), recentOrderedApp(3, "E")}, 3, true, {"C", "D", "E"}},
        {"Safari beyond the pinned limit stands right, once",
         {runningOrderedApp(1, "Safari", "/apps/Safari.desktop")}, {recentOrderedApp(0, "Safari"), recentOrderedApp(1, "C")}, 0, true,
         {"Safari", "C"}},
        {"a negative limit pins nothing",
         {runningOrderedApp(1, "Notes")}, {recentOrderedApp(0, "Safari"), recentOrderedApp(1, "Notes")}, -1, true, {"Notes", "Safari"}},
        {"three unpinned running apps take no recent",
         {runningOrderedApp(1, "A"), runningOrderedApp(2, "B"), runningOrderedApp(3, "C")}, {recentOrderedApp(0, "D")}, 3, true, {"A", "B", "C"}},
        {"four unpinned running apps all show",
         {runningOrderedApp(1, "A"), runningOrderedApp(2, "B"), runningOrderedApp(3, "C"), runningOrderedApp(4, "D")}, {recentOrderedApp(0, "E")}, 3, true,
         {"A", "B", "C", "D"}},
        {"one unpinned running app takes up to two recents",
         {runningOrderedApp(1, "A"), runningOrderedApp(2, "Notes")}, {recentOrderedApp(0, "B"), recentOrderedApp(1, "C"), recentOrderedApp(2, "D")}, 3, true,
         {"A", "B", "C"}},
        {"a recent app listed twice in two forms is taken once",
         {}, {recentOrderedApp(0, "C"), recentOrderedApp(1, "C", "/apps/x/../C.desktop"), recentOrderedApp(2, "D")}, 3, true, {"C", "D"}},
        {"no recent when switched off", {runningOrderedApp(1, "A")}, {recentOrderedApp(0, "C")}, 3, false, {"A"}},
        {"nothing at all", {}, {}, 3, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderedNames(ordering::composeRight(c.running, c.recent, pins, c.pinnedLimit, c.showRecent)), c.expected);
        // The service's static form is the same rule.
        EXPECT_EQ(RunningAppsService::composeRight(c.running, c.recent, pins, c.pinnedLimit, c.showRecent),
                  ordering::composeRight(c.running, c.recent, pins, c.pinnedLimit, c.showRecent));
    }

    const QList<RunningDockApp> apps{runningOrderedApp(1, "Safari", "/apps/x/../Safari.desktop"), runningOrderedApp(2, "A"),
                                     runningOrderedApp(3, "Files")};
    // With a limit of 1 just Safari is pinned, so Files stays in the list; 99 is more than the
    // number of pins and takes in all three.
    EXPECT_EQ(orderedNames(ordering::unpinned(apps, pins, 1)), (QStringList{"A", "Files"}));
    EXPECT_EQ(orderedNames(ordering::unpinned(apps, pins, 99)), (QStringList{"A"}));
    EXPECT_EQ(RunningDockApp::unpinned(apps, pins, 1), ordering::unpinned(apps, pins, 1));
}

TEST(RunningAppsOrdering, RightAppsReadTheConfiguration)
{
    const RunningAppsSnapshot snapshot{{runningOrderedApp(1, "Safari"), runningOrderedApp(2, "A")},
                                       {recentOrderedApp(0, "B"), recentOrderedApp(1, "C"), recentOrderedApp(2, "D")}};
    DockConfiguration configuration = DockConfiguration::standard();
    configuration.shortcuts = shortcutsFor({"/apps/Notes.desktop", "/apps/Safari.desktop"});
    configuration.mirrorNativeDock = false;
    struct Case {
        const char* name;
        std::optional<int> pinnedAppLimit;
        std::optional<bool> showRecentApps;
        QStringList expected;
    };
    // The shortcuts are Notes and Safari. A limit of 2 pins both, so A takes one place and the
    // recent B and C the other two. A limit of 1 pins Notes alone; Safari and A then take two
    // places and leave one for B.
    const std::vector<Case> cases{
        {"absent showRecentApps counts as true", 2, std::nullopt, {"A", "B", "C"}},
        {"showRecentApps false", 2, false, {"A"}},
        {"a limit of one leaves Safari unpinned", 1, true, {"Safari", "A", "B"}},
    };
    RunningAppsService service;
    service.setSnapshot(snapshot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configuration.pinnedAppLimit = c.pinnedAppLimit;
        configuration.showRecentApps = c.showRecentApps;
        EXPECT_EQ(orderedNames(ordering::rightApps(snapshot, configuration)), c.expected);
        EXPECT_EQ(service.rightApps(configuration), ordering::rightApps(snapshot, configuration));
    }
}

TEST(RunningAppsOrdering, DisplayOrderKeepsTheFrontmostAppVisible)
{
    const QList<RunningDockApp> dActive{runningOrderedApp(1, "A"), runningOrderedApp(2, "B"), runningOrderedApp(3, "C"), activeApp(4, "D")};
    const QList<RunningDockApp> bActive{runningOrderedApp(1, "A"), activeApp(2, "B"), runningOrderedApp(3, "C"), runningOrderedApp(4, "D")};
    struct Case {
        const char* name;
        QList<RunningDockApp> apps;
        qsizetype visibleCount;
        QStringList expected;
    };
    // When the first active entry lies behind the visible places, it changes places with the last
    // visible one and the others do not move. D at index 3 with two places swaps with B at index
    // 1: A, D, C, B. With C and D both active and one place, C swaps with A at index 0 and D
    // stays. A count of zero or less, or one that already covers the active entry, leaves the
    // order alone.
    const std::vector<Case> cases{
        {"D active, two visible", dActive, 2, {"A", "D", "C", "B"}},
        {"D active, one visible", dActive, 1, {"D", "B", "C", "A"}},
        {"D active, three visible", dActive, 3, {"A", "B", "D", "C"}},
        {"D already visible", dActive, 4, {"A", "B", "C", "D"}},
        {"more visible places than apps", dActive, 9, {"A", "B", "C", "D"}},
        {"no visible places", dActive, 0, {"A", "B", "C", "D"}},
        {"a negative count", dActive, -1, {"A", "B", "C", "D"}},
        {"active at position 1", bActive, 2, {"A", "B", "C", "D"}},
        {"nothing active", {runningOrderedApp(1, "A"), runningOrderedApp(2, "B"), runningOrderedApp(3, "C")}, 1, {"A", "B", "C"}},
        {"the first active entry counts", {runningOrderedApp(1, "A"), runningOrderedApp(2, "B"), activeApp(3, "C"), activeApp(4, "D")}, 1,
         {"C", "B", "A", "D"}},
        {"empty", {}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderedNames(ordering::displayOrder(c.apps, c.visibleCount)), c.expected);
        EXPECT_EQ(RunningDockApp::displayOrder(c.apps, c.visibleCount), ordering::displayOrder(c.apps, c.visibleCount));
    }
}
