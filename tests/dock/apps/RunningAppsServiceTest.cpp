/*
 * Drives the running-apps service without a desktop: table checks for how the right side is
 * composed, then a fixture that joins the service to an in-memory workspace, in-memory defaults
 * and a clock moved by hand. A test puts applications or stored values in place, calls start(),
 * emits workspace signals, and compares the snapshot, history or launch state. Appending to the
 * workspace's list emits nothing, so tests send the notice themselves where the service has to
 * refresh. Results from a later turn of the event loop are awaited with waitUntil, while spinFor
 * gives unwanted work time to show itself.
 */
#include "dock/model/RunningAppsService.h"

#include "foundation/StandardizedPath.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// The last flag sets a running app apart from a recent one: true here, false in the helper below.
// The path comes from the name, so "a" gives /apps/a.desktop and meets the pin for that file.
RunningDockApp runningServiceApp(qint32 pid, const QString& name)
{
    return {pid, name, QStringLiteral("/apps/%1.desktop").arg(name), false, true};
}

// Ids count down from -1 by place, so place 0 gives -1 and place 5 gives -6. Being negative, they
// cannot collide with a process id.
RunningDockApp recentServiceApp(qint32 place, const QString& name)
{
    return {-1 - place, name, QStringLiteral("/apps/%1.desktop").arg(name), false, false};
}

// Keeps the order of the list, so one comparison checks both which apps are present and where they
// stand.
[[maybe_unused]] QStringList serviceNames(const QList<RunningDockApp>& apps)
{
    QStringList result;
    for (const RunningDockApp& app : apps)
        result.append(app.name);
    return result;
}

// Counts the ticks of the repeating 250 ms timers of the main thread (the
// launch watch polls on one) by watching every event the application
// delivers, and runs `afterTick` on the next turn of the loop, once each tick
// has been handled.
class LaunchPollCounter : public QObject {
public:
    // A filter on the application object sees an event before its receiver does. That lets a test
    // find the service's timer by its properties, without access to the service's internals.
    LaunchPollCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~LaunchPollCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    // A set, so repeated ticks of one timer count once and its size is the number of distinct
    // timers seen.
    QSet<QObject*> timers;
    std::function<void()> afterTick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        // Timer events also reach objects that are not a QTimer; the cast gives null for those.
        // Single-shot timers are left out even when their interval is 250 ms.
        auto* timer = qobject_cast<QTimer*>(watched);
        if (!timer || timer->isSingleShot() || timer->interval() != 250)
            return false;
        timers.insert(timer);
        // At this point the tick has not yet reached the timer. A direct call would look at the
        // state before the poll; the queued one runs after it.
        QMetaObject::invokeMethod(
            this, [this] { if (afterTick) afterTick(); }, Qt::QueuedConnection);
        // Returning true would swallow the tick, and the polls being counted would not run.
        return false;
    }
};

} // namespace

TEST(RunningAppsService, RecentAppsFillTheRightSideUpToThree)
{
    const QList<AppShortcut> pins{AppShortcut::create("/apps/a.desktop"), AppShortcut::create("/apps/./b.desktop"),
                                  AppShortcut::create("/apps/c.desktop")};
    // The recents cover the reasons for passing an entry over: a is also pinned, x comes twice,
    // and d also runs in some cases. Later entries are there to fill the places left.
    const QList<RunningDockApp> recents{recentServiceApp(0, "a"), recentServiceApp(1, "x"), recentServiceApp(2, "x"), recentServiceApp(3, "d"),
                                        recentServiceApp(4, "y"), recentServiceApp(5, "z")};
    struct Case {
        const char* name;
        QList<RunningDockApp> running;
        // How many shortcuts, counted from the front, hide their app on the right side. Zero and
        // negative values both mean none.
        int pinnedLimit;
        bool showRecent;
        QStringList expected;
    };
    // In the first case the pin hides a, which leaves d as the only running app shown. Of the
    // recents, a is pinned, the second x is a duplicate and d is already there, so x and y fill
    // the three places. With a limit of 1 only a counts as pinned, so c shows as running, followed
    // by x and d.
    const std::vector<Case> cases{
        {"pinned running apps hide; recent fill to three",
         {runningServiceApp(10, "a"), runningServiceApp(11, "d")}, 3, true, {"d", "x", "y"}},
        {"three unpinned running apps take no recent", {runningServiceApp(10, "p"), runningServiceApp(11, "q"), runningServiceApp(12, "r")}, 3,
         true, {"p", "q", "r"}},
        {"no recent when switched off", {runningServiceApp(10, "a"), runningServiceApp(11, "d")}, 3, false, {"d"}},
        {"shortcuts beyond the limit hide nothing", {runningServiceApp(10, "a"), runningServiceApp(11, "c")}, 1, true, {"c", "x", "d"}},
        {"a limit of zero pins nothing", {}, 0, true, {"a", "x", "d"}},
        {"a negative limit pins nothing", {runningServiceApp(10, "a")}, -2, true, {"a", "x", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serviceNames(RunningAppsService::composeRight(c.running, recents, pins, c.pinnedLimit, c.showRecent)),
                  c.expected);
    }
}

TEST(RunningAppsService, RightAppsFollowTheSnapshotAndTheConfiguration)
{
    RunningAppsService service;
    int changed = 0;
    QObject::connect(&service, &RunningAppsService::snapshotChanged, [&] { ++changed; });
    const RunningAppsSnapshot snapshot{{runningServiceApp(10, "p")}, {recentServiceApp(0, "x")}};
    service.setSnapshot(snapshot);
    // An equal snapshot is no change, so the second call must not signal and the count stays at 1.
    service.setSnapshot(snapshot);
    EXPECT_EQ(changed, 1);

    DockConfiguration configuration = DockConfiguration::standard();
    // Without shortcuts nothing is hidden, so the running app and the recent one can both appear,
    // running first.
    configuration.shortcuts = {};
    EXPECT_EQ(serviceNames(service.rightApps(configuration)), (QStringList{"p", "x"}));
    configuration.showRecentApps = false;
    EXPECT_EQ(serviceNames(service.rightApps(configuration)), (QStringList{"p"}));
}

// MARK: The service on a scripted workspace

namespace {

// The service gets raw pointers to the workspace and defaults, and a clock that reads this
// fixture. It is declared last so that it is destroyed first, while all of them still exist.
struct ServiceFixture : ::testing::Test {
    QTemporaryDir folder;
    MemoryWorkspace workspace;
    MemoryUserDefaults defaults;
    // Time as the service reads it for clicks, in seconds. It moves only when a test changes it,
    // whereas the service's timers run in real time.
    double now = 100;
    std::unique_ptr<RunningAppsService> service;

    void SetUp() override { service = make(); }

    // Each call gives a new service on the same workspace and defaults, which lets a test compare
    // a restarted service with one that has no earlier snapshot.
    std::unique_ptr<RunningAppsService> make()
    {
        RunningAppsService::Environment environment;
        environment.workspace = &workspace;
        environment.defaults = &defaults;
        environment.uptime = [this] { return now; };
        environment.clickInterval = [] { return 0.5; };
        // Process id 1 stands for the dock itself; applications made with it must not be listed or
        // recorded.
        environment.ownPID = 1;
        return std::make_unique<RunningAppsService>(environment, nullptr);
    }

    // An installed application: a file in the test's folder.
    QString entry(const QString& name)
    {
        // The file stays empty, since these tests need only a path that exists. Asking again for
        // the same name gives the same path.
        const QString path = folder.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Adds the application to the workspace's list without a signal. A service that has already
    // started hears of it through a notice, or when it next reads the list.
    std::shared_ptr<MemoryWorkspaceApplication> run(qint32 pid, const QString& name)
    {
        auto application = MemoryWorkspaceApplication::make(pid, name, entry(name), name + QStringLiteral(".desktop"));
        workspace.applications.append(application);
        return application;
    }

    QStringList runningNames() const { return serviceNames(service->snapshot().apps); }
};

} // namespace

TEST_F(ServiceFixture, RunningAppsKeepTheirPlacesAndNewOnesFollowInNameOrder)
{
    run(20, "Mail");
    run(21, "Calendar");
    auto helper = run(22, "Helper");
    helper->regular = false;
    run(1, "PierLane"); // this process
    auto gone = run(23, "Gone");
    gone->terminated = true;
    auto bare = MemoryWorkspaceApplication::make(24, "Bare", {});
    workspace.applications.append(bare); // no desktop entry
    // start() fills the snapshot before it returns, so the list can be checked without waiting. Of
    // the six applications only the two regular, live, foreign ones with a desktop entry remain,
    // sorted by name although Mail was added first.
    service->start();
    EXPECT_EQ(runningNames(), (QStringList{"Calendar", "Mail"}));

    run(30, "Aardvark");
    // Aardvark would sort first by name, but the apps already shown keep their places, so it goes
    // to the end.
    emit workspace.didLaunchApplication(workspace.applications.last());
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().apps.size() == 3; }));
    EXPECT_EQ(runningNames(), (QStringList{"Calendar", "Mail", "Aardvark"}));

    service->stop();
    service->start();
    EXPECT_EQ(runningNames(), (QStringList{"Calendar", "Mail", "Aardvark"})) << "the snapshot survives a restart";
    // A new service has no earlier places to keep, so all three names are sorted and Aardvark
    // comes first.
    auto fresh = make();
    fresh->start();
    EXPECT_EQ(serviceNames(fresh->snapshot().apps), (QStringList{"Aardvark", "Calendar", "Mail"}));
}

TEST_F(ServiceFixture, FrontmostAppIsActiveAndATerminatedOneLeavesAtOnce)
{
    auto mail = run(20, "Mail");
    run(21, "Notes");
    workspace.frontmost = mail;
    service->start();
    // Mail sorts before Notes, so index 0 below is the frontmost app. The size must be asserted
    // first because the next lines index into the list.
    ASSERT_EQ(service->snapshot().apps.size(), 2);
    EXPECT_TRUE(service->snapshot().apps[0].active);
    EXPECT_FALSE(service->snapshot().apps[1].active);

    // Still listed by the workspace, but reported gone: not shown.
    emit workspace.didTerminateApplication(mail);
    spinFor(50);
    EXPECT_EQ(runningNames(), (QStringList{"Notes"}));
    // Long enough for a delayed refresh to read the workspace again, where Mail is still listed.
    // The notice must outweigh that listing.
    spinFor(200);
    EXPECT_EQ(runningNames(), (QStringList{"Notes"})) << "the later refreshes keep it out";

    // A launch notice for the same application lifts the exclusion, so it is listed again.
    emit workspace.didLaunchApplication(mail);
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().apps.size() == 2; }));
}

TEST_F(ServiceFixture, TwoNoticesRefreshOnceEachAndThenOnlyTheLaterDelays)
{
    run(20, "Mail");
    service->start();
    // start() has already read the list, so the count begins again here and covers only the two
    // notices.
    workspace.listings = 0;
    auto mail = workspace.applications.first();
    // Both handled in the same turn: the second cancels the first one's
    // delayed refreshes.
    emit workspace.didHideApplication(mail);
    emit workspace.didUnhideApplication(mail);
    // Each notice refreshes once at once, which makes two listings, and the later notice adds
    // three delayed ones: five. Had the first notice kept its delayed refreshes too, there would
    // be eight.
    ASSERT_TRUE(waitUntil([&] { return workspace.listings >= 5; }));
    // waitUntil returns as soon as the fifth listing is seen; this further wait gives a surplus
    // refresh time to raise the count.
    spinFor(1800);
    EXPECT_EQ(workspace.listings, 5);
}

TEST_F(ServiceFixture, ActivationsWriteTheHistoryNewestFirstAtMost24)
{
    QStringList stored;
    for (int i = 0; i < 24; ++i)
        stored.append(entry(QStringLiteral("App%1").arg(i)));
    // Stored before start(), so that the service finds the 24 entries as its history.
    defaults.setStringList(QStringLiteral("recentDockApplications"), stored);
    service->start();
    ASSERT_EQ(service->history(), stored);

    auto app5 = MemoryWorkspaceApplication::make(40, "App5", stored[5]);
    emit workspace.didActivateApplication(app5);
    QStringList expected = stored;
    // App5 moves from place 5 to the front and App0 to App4 shift back by one. The length stays 24
    // because a known app is moved, not added again.
    expected.move(5, 0);
    EXPECT_TRUE(waitUntil([&] { return service->history() == expected; }));
    EXPECT_EQ(service->history(), expected);
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("recentDockApplications")), expected);

    auto newcomer = MemoryWorkspaceApplication::make(41, "New", entry("New"));
    emit workspace.didActivateApplication(newcomer);
    auto own = MemoryWorkspaceApplication::make(1, "PierLane", entry("PierLane"));
    // The dock's own activation comes after the newcomer's, so if it were recorded it would take
    // the front place from New.
    emit workspace.didActivateApplication(own);
    // The check for an empty history comes first, because first() must not be called on an empty
    // list.
    EXPECT_TRUE(waitUntil([&] { return !service->history().isEmpty() && service->history().first() == newcomer->bundle->toLocalFile(); }));
    // New is a 25th entry, so App23 at the end has to go to keep the limit of 24.
    ASSERT_EQ(service->history().size(), 24);
    EXPECT_EQ(service->history().first(), newcomer->bundle->toLocalFile());
    EXPECT_FALSE(service->history().contains(stored[23])) << "the oldest entry drops out";

    // Recent apps are those whose file still exists, with ids -1 - place.
    QFile::remove(stored[0]);
    // Deleting a file sends no notice. Removing App1 changes the history, and the snapshot is read
    // right afterwards, without a turn of the event loop.
    service->removeRecent(stored[1]);
    const QList<RunningDockApp> recent = service->snapshot().recent;
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent[0].id, -1);
    EXPECT_EQ(recent[0].name, QStringLiteral("New"));
    EXPECT_TRUE(service->history().contains(stored[0])) << "a missing bundle stays in the history";
}

TEST_F(ServiceFixture, HistoryOfTheWrongTypeReadsAsEmpty)
{
    // A number under the key that should hold a list of strings must give an empty history and not
    // stop the service from starting.
    defaults.setValue(QStringLiteral("recentDockApplications"), 42);
    service->start();
    EXPECT_TRUE(service->history().isEmpty());
}

TEST_F(ServiceFixture, RemoveRecentMatchesThroughASymbolicLink)
{
    const QString real = entry("Notes");
    const QString link = folder.filePath("link.desktop");
    ASSERT_TRUE(QFile::link(real, link));
    defaults.setStringList(QStringLiteral("recentDockApplications"), {real, entry("Mail")});
    service->start();
    // The history holds the real path, not the link. The entry is found only because both lead to
    // the same file.
    service->removeRecent(link);
    EXPECT_EQ(service->history(), (QStringList{folder.filePath("Mail.desktop")}));
    EXPECT_EQ(serviceNames(service->snapshot().recent), (QStringList{"Mail"}));
}

TEST_F(ServiceFixture, RepeatedClicksOpenOnceWithinTheInterval)
{
    auto mail = run(20, "Mail");
    service->start();
    const QString path = mail->bundle->toLocalFile();
    // The first click is at 100.0 and the second at 100.2, inside the 0.5 second interval and with
    // the first open still unanswered, so only one open reaches the workspace.
    service->open(path);
    now += 0.2;
    service->open(path);
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_TRUE(workspace.opens[0].configuration.activates);
    EXPECT_FALSE(workspace.opens[0].configuration.createsNewApplicationInstance);
    EXPECT_FALSE(service->launchToken(path)) << "a running app gets no bounce";
    // The answer carries no error text, which means success. With the request answered and the
    // clock at 101.0, the third click is a new one.
    workspace.opens[0].completion(std::nullopt);
    spinFor(10);
    now += 0.8;
    service->open(path);
    EXPECT_EQ(workspace.opens.size(), 2);
}

TEST_F(ServiceFixture, LaunchTokenLastsUntilTheAppHasFinishedLaunching)
{
    service->start();
    const QString path = entry("Editor");
    service->open(path);
    const std::optional<QUuid> token = service->launchToken(path);
    ASSERT_TRUE(token);
    ASSERT_EQ(workspace.opens.size(), 1);
    workspace.opens[0].completion(std::nullopt);

    // The launch notices that follow start nothing new.
    auto editor = MemoryWorkspaceApplication::make(50, "Editor", path);
    // Still launching when the notices arrive, so they cannot end the feedback by themselves.
    editor->finishedLaunching = false;
    workspace.applications.append(editor);
    now += 1;
    emit workspace.willLaunchApplication(editor);
    emit workspace.didLaunchApplication(editor);
    // The same token, not just some token: a new one would mean that the notices had started a
    // second launch.
    EXPECT_EQ(service->launchToken(path), token);

    // The app is done launching before the first poll, so the feedback ends
    // at the earliest poll allowed: the sixth. The polls are the ticks of the
    // one repeating 250 ms timer, counted as they reach it; the token must
    // still be there when each of the first five has run.
    editor->finishedLaunching = true;
    // Put in place before the event loop next runs in this test, so that the first tick is not
    // missed.
    LaunchPollCounter polls;
    QList<bool> tokenAfterPoll;
    polls.afterTick = [&] { tokenAfterPoll.append(service->launchToken(path).has_value()); };
    // Stops at the first poll after which the token is gone. The list then ends with false, and
    // the comparison below shows how many polls came before it.
    ASSERT_TRUE(waitUntil([&] { return !tokenAfterPoll.isEmpty() && !tokenAfterPoll.constLast(); }));
    EXPECT_FALSE(service->launchToken(path));
    EXPECT_EQ(polls.timers.size(), 1) << "one launch watch polls";
    EXPECT_EQ(tokenAfterPoll, (QList<bool>{true, true, true, true, true, false}))
        << "the feedback lasts exactly six polls for an app that has finished launching";
    EXPECT_FALSE(service->launchError());
}

TEST_F(ServiceFixture, FailedOpenPublishesItsTextAndEndsTheFeedback)
{
    service->start();
    const QString path = entry("Broken");
    // Makes the workspace answer opens with this error text by itself, so the test does not call a
    // completion.
    workspace.answerOpens = std::optional<QString>(QStringLiteral("The application can\u2019t be opened."));
    service->open(path);
    ASSERT_TRUE(waitUntil([&] { return service->launchError().has_value(); }));
    EXPECT_EQ(*service->launchError(), QStringLiteral("The application can\u2019t be opened."));
    EXPECT_FALSE(service->launchToken(path));
    // The failed request is gone: the next click tries again at once.
    workspace.answerOpens = std::optional<QString>();
    // The clock has not moved since the failed open, so this click is well within the 0.5 second
    // interval. It goes through because a failed request does not hold back the next one.
    service->open(path);
    EXPECT_EQ(workspace.opens.size(), 2);
    EXPECT_FALSE(service->launchError()) << "an open clears the old error";
}

TEST_F(ServiceFixture, StopEndsLaunchesAndForgetsRequests)
{
    service->start();
    // Starting twice counts as once: the single stop() further down is enough to leave the service
    // stopped.
    service->start();
    const QString path = entry("Editor");
    service->open(path);
    ASSERT_TRUE(service->launchToken(path));
    service->stop();
    EXPECT_FALSE(service->isStarted());
    EXPECT_TRUE(service->launchTokens().isEmpty());
    service->start();
    service->open(path); // the pending request was forgotten
    // The clock has stood still since the first open, which was also never answered. The second
    // open shows that stop() dropped that request, which would otherwise have held this click
    // back.
    EXPECT_EQ(workspace.opens.size(), 2);
}

TEST_F(ServiceFixture, QuitAsksEveryInstanceThatMayQuit)
{
    service->start();
    const QString path = entry("Mail");
    auto first = MemoryWorkspaceApplication::make(20, "Mail", path);
    auto second = MemoryWorkspaceApplication::make(21, "Mail", path);
    // Two processes share one desktop entry, so a quit by path has to reach both. The assignment
    // replaces the whole list, so the file manager is added after it.
    workspace.applications = {first, second};
    auto finder = run(22, "Files");
    finder->identifier = QStringLiteral("com.apple.finder");

    struct Case {
        const char* name;
        QString path;
        AppQuitMode mode;
        bool delivers;
        bool expected;
    };
    const std::vector<Case> cases{
        {"two instances quit", path, AppQuitMode::normal, true, true},
        {"force quit", path, AppQuitMode::force, true, true},
        {"a refused request fails", path, AppQuitMode::normal, false, false},
        {"the file manager never quits", finder->bundle->toLocalFile(), AppQuitMode::normal, true, false},
        {"nothing running", entry("Idle"), AppQuitMode::normal, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused request is still counted by the application, so the third case expects two
        // requests and a failed result.
        first->deliversRequests = second->deliversRequests = c.delivers;
        const int before = first->terminateRequests + first->forceTerminateRequests + second->terminateRequests
            + second->forceTerminateRequests + finder->terminateRequests;
        std::optional<bool> result;
        service->quit(c.path, c.mode, [&](bool success) { result = success; });
        // The result must still be empty here; callers can rely on quit() returning before its
        // callback runs.
        EXPECT_FALSE(result) << "the work runs in a later turn";
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.expected);
        const int after = first->terminateRequests + first->forceTerminateRequests + second->terminateRequests
            + second->forceTerminateRequests + finder->terminateRequests;
        // Two requests, one for each instance, whatever the mode or the answer. The file manager
        // and the idle path must not lead to any.
        EXPECT_EQ(after - before, c.path == path ? 2 : 0);
    }
    // Only the force case may use the forced request; the normal ones must not fall back to it,
    // not even when refused.
    EXPECT_EQ(first->forceTerminateRequests, 1);
}

TEST_F(ServiceFixture, ShowingAnAppThatDoesNotRunOpensIt)
{
    service->start();
    auto mail = run(20, "Mail");
    // Mail was added after start() without a notice and the event loop has not run since, so the
    // service must find it in the workspace's list rather than in its snapshot.
    service->setHidden(mail->bundle->toLocalFile(), true);
    EXPECT_TRUE(mail->hidden);
    EXPECT_TRUE(workspace.opens.isEmpty());
    service->setHidden(mail->bundle->toLocalFile(), false);
    EXPECT_FALSE(mail->hidden);
    EXPECT_EQ(workspace.opens.size(), 1) << "showing brings it forward";

    const QString idle = entry("Idle");
    // There is no process to unhide, so the request becomes an open. The clock is unchanged since
    // Mail was opened, so the click interval holds for each path separately.
    service->setHidden(idle, false);
    ASSERT_EQ(workspace.opens.size(), 2);
    EXPECT_EQ(workspace.opens[1].path, standardizedPath(idle));
}
