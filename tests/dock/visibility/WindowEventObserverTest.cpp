/*
 * Drives a WindowEventObserver against an in-memory event backend and checks what it registers,
 * what it posts and when it gives up. A watch builds a registration on another thread, bounded by
 * a deadline and a cancel flag, and the outcome comes back to the main thread, where it is kept or
 * dropped. The changed callback reports an attempt that has come back, so a test that needs the
 * outcome waits for the change count to move before it looks. The build tests call the static
 * build step directly, which puts the clock and the cancel flag in their own hands.
 */
#include "dock/visibility/WindowEventObserver.h"

#include "platform/AppNotifications.h"
#include "platform/memory/MemoryWindowEvents.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr qint64 frontProcess = 4242;
constexpr qint64 dockProcess = 77;

// The geometry and overview notices posted while it lives.
class WindowEventNotices {
public:
    // Keeps the notice name and its object as text, and drops other notices so that a test can
    // count exactly what one event produced.
    explicit WindowEventNotices(AppNotifications& notifications)
    {
        // The connection has no context object, so Qt does not end it together with this object;
        // the handle is kept for the destructor.
        m_connection = QObject::connect(&notifications, &AppNotifications::posted,
                                        [this](const QString& name, const QVariant& object, const QVariantMap&) {
                                            if (name == NotificationName::windowGeometryChanged
                                                || name == NotificationName::missionControlChanged)
                                                posted.push_back({name, object.toString()});
                                        });
    }
    // The lambda holds a bare this pointer. Without the disconnect, a later notice would write
    // into a destroyed vector.
    ~WindowEventNotices() { QObject::disconnect(m_connection); }

    // Pairs of notice name and event name, in the order they were posted. Tests clear it before
    // each event they fire.
    std::vector<std::pair<QString, QString>> posted;

private:
    QMetaObject::Connection m_connection;
};

// Consecutive ids from 1000 upwards: windowIds(2) gives 1000 and 1001. The ascending order lets
// the list be compared directly with the keys of the watched windows.
QList<quint64> windowIds(int count)
{
    QList<quint64> ids;
    for (int i = 0; i < count; ++i)
        ids.append(quint64(1000 + i));
    return ids;
}

class WindowEventObserverTest : public ::testing::Test {
public:
    // Each test starts with two windows for the front process and an observer that watches nothing
    // yet. The backend is shared with the observer, so a test can change its answers between two
    // watches.
    void SetUp() override
    {
        backend = std::make_shared<MemoryWindowEvents>();
        backend->setWindows(frontProcess, windowIds(2));
        observer = std::make_unique<WindowEventObserver>(backend, notifications);
        // Counts the attempts that have come back. A failed attempt counts as well, so waiting on
        // it says nothing about success.
        observer->changed = [this] { ++changes; };
    }

    // Waits until the observer's attempt has come back.
    bool settle(int changesBefore) { return waitUntil([&] { return changes > changesBefore; }); }

    // Declared before the observer that is built on it, so it is destroyed after the observer.
    AppNotifications notifications;
    std::shared_ptr<MemoryWindowEvents> backend;
    std::unique_ptr<WindowEventObserver> observer;
    // Tests pass the value from before a watch to settle, which waits for anything greater. It is
    // never reset within a test, so a second watch has to be settled against 1 and not 0.
    int changes = 0;
};

TEST_F(WindowEventObserverTest, WatchingRegistersTheWindowEventsAndPostsThem)
{
    WindowEventNotices notices(notifications);
    // The flags after the process are the overview mode and the forced renewal, in that order.
    observer->watch(frontProcess, false, false);
    // True as soon as watch returns: the attempt is still under way and its outcome is only taken
    // in once the main thread handles events.
    EXPECT_TRUE(observer->registering());
    ASSERT_TRUE(settle(0));
    EXPECT_TRUE(observer->observing());
    EXPECT_FALSE(observer->registering());
    EXPECT_EQ(observer->pid(), std::optional<qint64>(frontProcess));
    EXPECT_DOUBLE_EQ(backend->lastRequestTimeout(), 0.12); // seconds per request
    EXPECT_EQ(backend->applicationEvents(frontProcess),
              (QSet<WindowEventKind>{WindowEventKind::focusedWindowChanged, WindowEventKind::windowCreated}));
    const QSet<WindowEventKind> windowKinds{WindowEventKind::windowResized, WindowEventKind::windowMoved,
                                            WindowEventKind::windowMiniaturized,
                                            WindowEventKind::windowDeminiaturized};
    // Maps each watched window to the kinds registered for it. Both windows have to carry the full
    // set of four.
    const auto watched = backend->watchedWindows(frontProcess);
    ASSERT_EQ(watched.keys(), windowIds(2));
    for (const auto& kinds : watched)
        EXPECT_EQ(kinds, windowKinds);

    struct Case {
        WindowEventKind kind;
        // Empty for the two kinds that are registered on the application and not on a single
        // window.
        std::optional<quint64> window;
        const char* name;
    };
    const std::vector<Case> cases{
        {WindowEventKind::windowMoved, 1000u, "AXWindowMoved"},
        {WindowEventKind::windowResized, 1001u, "AXWindowResized"},
        {WindowEventKind::windowMiniaturized, 1000u, "AXWindowMiniaturized"},
        {WindowEventKind::windowDeminiaturized, 1000u, "AXWindowDeminiaturized"},
        {WindowEventKind::windowCreated, std::nullopt, "AXWindowCreated"},
        {WindowEventKind::focusedWindowChanged, std::nullopt, "AXFocusedWindowChanged"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the size check below counts the notices of this one
        // event.
        notices.posted.clear();
        // The return value counts the deliveries. The notice is expected straight after the call,
        // without waiting, so posting has to happen inside the delivery.
        EXPECT_EQ(backend->fire(frontProcess, c.kind, c.window), 1) << c.name;
        ASSERT_EQ(notices.posted.size(), 1u) << c.name;
        // All six kinds share one notice name; only the object tells the receiver which event it
        // was.
        EXPECT_EQ(notices.posted[0].first, NotificationName::windowGeometryChanged) << c.name;
        EXPECT_EQ(notices.posted[0].second, QString::fromLatin1(c.name));
    }
    // A window that was not registered gets nothing.
    EXPECT_EQ(backend->fire(frontProcess, WindowEventKind::windowMoved, 5555u), 0);
}

TEST_F(WindowEventObserverTest, OverviewEventsPostMissionControlNotices)
{
    WindowEventNotices notices(notifications);
    // A second observer on the same backend. The fixture's own observer never watches here, so the
    // notices counted below come from this one alone.
    WindowEventObserver mission(backend, notifications);
    int missionChanges = 0;
    mission.changed = [&] { ++missionChanges; };
    mission.watch(dockProcess, true, false);
    ASSERT_TRUE(waitUntil([&] { return missionChanges == 1; }));
    EXPECT_TRUE(mission.observing());
    EXPECT_EQ(backend->applicationEvents(dockProcess),
              (QSet<WindowEventKind>{WindowEventKind::exposeShowAllWindows, WindowEventKind::exposeShowFrontWindows,
                                     WindowEventKind::exposeShowDesktop, WindowEventKind::exposeExit}));
    EXPECT_TRUE(backend->watchedWindows(dockProcess).isEmpty());

    // The object text is what keeps the four events apart, as they all arrive under the same
    // notice name.
    const std::vector<std::pair<WindowEventKind, const char*>> cases{
        {WindowEventKind::exposeShowAllWindows, "AXExposeShowAllWindows"},
        {WindowEventKind::exposeShowFrontWindows, "AXExposeShowFrontWindows"},
        {WindowEventKind::exposeShowDesktop, "AXExposeShowDesktop"},
        {WindowEventKind::exposeExit, "AXExposeExit"},
    };
    for (const auto& [kind, name] : cases) {
        notices.posted.clear();
        backend->fire(dockProcess, kind);
        ASSERT_EQ(notices.posted.size(), 1u) << name;
        EXPECT_EQ(notices.posted[0].first, NotificationName::missionControlChanged) << name;
        EXPECT_EQ(notices.posted[0].second, QString::fromLatin1(name));
    }
}

// Overview mode is all or nothing: each event is refused in turn while the other three can be had,
// and each time the whole registration has to fail.
TEST_F(WindowEventObserverTest, OverviewModeNeedsAllFourEvents)
{
    const std::vector<WindowEventKind> failing{WindowEventKind::exposeShowAllWindows,
                                               WindowEventKind::exposeShowFrontWindows,
                                               WindowEventKind::exposeShowDesktop, WindowEventKind::exposeExit};
    for (const WindowEventKind kind : failing) {
        SCOPED_TRACE(windowEventName(kind).toStdString());
        backend->setFailing(kind, true);
        // Taken anew in each round, because every failed attempt raises the count by one.
        const int before = changes;
        observer->watch(dockProcess, true, true);
        ASSERT_TRUE(settle(before));
        EXPECT_FALSE(observer->observing());
        // The process is kept, so the next watch tries again.
        EXPECT_EQ(observer->pid(), std::optional<qint64>(dockProcess));
        // The three events that could be registered must not stay installed on their own.
        EXPECT_EQ(backend->installedCount(), 0);
        // Allowed again before the next round, so that one event at a time is refused.
        backend->setFailing(kind, false);
    }
    const int before = changes;
    // Not forced, although the process is the same as before. The repeat is skipped only while the
    // process is being observed, and after the failures it is not.
    observer->watch(dockProcess, true, false);
    ASSERT_TRUE(settle(before));
    EXPECT_TRUE(observer->observing());
}

// Window mode is lenient where overview mode is strict: a single registered event, on the
// application or on one window, is enough to keep the registration.
TEST_F(WindowEventObserverTest, WindowModeNeedsOneEvent)
{
    struct Case {
        const char* name;
        std::vector<WindowEventKind> failing;
        // Empty means that the window list cannot be read, while an empty list means that the
        // application has no windows. Neither yields window events, so the outcome then rests on
        // the application events.
        std::optional<QList<quint64>> windows;
        bool expectedObserving;
    };
    const std::vector<WindowEventKind> everything{
        WindowEventKind::focusedWindowChanged, WindowEventKind::windowCreated,     WindowEventKind::windowResized,
        WindowEventKind::windowMoved,          WindowEventKind::windowMiniaturized, WindowEventKind::windowDeminiaturized};
    const std::vector<Case> cases{
        {"application events only, windows unreadable", {}, std::nullopt, true},
        {"window events only", {WindowEventKind::focusedWindowChanged, WindowEventKind::windowCreated}, windowIds(1),
         true},
        {"one window event left",
         {WindowEventKind::focusedWindowChanged, WindowEventKind::windowCreated, WindowEventKind::windowResized,
          WindowEventKind::windowMoved, WindowEventKind::windowMiniaturized},
         windowIds(1), true},
        {"nothing can be had", everything, windowIds(3), false},
        {"no windows and no application events",
         {WindowEventKind::focusedWindowChanged, WindowEventKind::windowCreated}, QList<quint64>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case refused before this case's own refusals are set, since the
        // backend is the same throughout.
        for (const WindowEventKind kind : everything)
            backend->setFailing(kind, false);
        for (const WindowEventKind kind : c.failing)
            backend->setFailing(kind, true);
        backend->setWindows(frontProcess, c.windows);
        const int before = changes;
        // Forced, because the previous case may have left the same process observed. A plain watch
        // would then do nothing and settle would wait in vain.
        observer->watch(frontProcess, false, true);
        ASSERT_TRUE(settle(before));
        EXPECT_EQ(observer->observing(), c.expectedObserving);
        EXPECT_EQ(backend->installedCount(), c.expectedObserving ? 1 : 0);
    }
}

// Three reasons why no registration can come about. The outcome is the same for each: the attempt
// reports back once, nothing is installed and the process is remembered.
TEST_F(WindowEventObserverTest, NoRegistrationWithoutTrustOrObserver)
{
    struct Case {
        const char* name;
        bool trusted;
        bool createFails;
        bool backendPresent;
    };
    const std::vector<Case> cases{
        {"not trusted", false, false, true},
        {"observer cannot be created", true, true, true},
        {"no backend", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are set in every case, so nothing carries over from the case before.
        backend->setTrusted(c.trusted);
        backend->setCreateFails(c.createFails);
        // Built per case because the backend is handed over at construction and one case has none.
        WindowEventObserver subject(c.backendPresent ? backend : nullptr, notifications);
        int subjectChanges = 0;
        subject.changed = [&] { ++subjectChanges; };
        subject.watch(frontProcess, false, false);
        // The failed attempt still reports back.
        ASSERT_TRUE(waitUntil([&] { return subjectChanges == 1; }));
        EXPECT_FALSE(subject.observing());
        EXPECT_EQ(subject.pid(), std::optional<qint64>(frontProcess));
        EXPECT_EQ(backend->installedCount(), 0);
    }
}

// The limit keeps the first windows of the list. Of 1000 to 1019, the ids 1000 to 1011 are
// watched, so 1011 is the last to deliver and 1012 the first that does not.
TEST_F(WindowEventObserverTest, OnlyTheFirstTwelveWindowsAreWatched)
{
    // Replaces the two windows from the set-up with more than the limit allows.
    backend->setWindows(frontProcess, windowIds(20));
    observer->watch(frontProcess, false, false);
    ASSERT_TRUE(settle(0));
    const auto watched = backend->watchedWindows(frontProcess);
    EXPECT_EQ(watched.keys(), windowIds(WindowEventObserver::windowLimit));
    EXPECT_EQ(backend->fire(frontProcess, WindowEventKind::windowMoved, 1011u), 1);
    EXPECT_EQ(backend->fire(frontProcess, WindowEventKind::windowMoved, 1012u), 0);
}

TEST_F(WindowEventObserverTest, WatchTwiceDoesNothingUnlessForced)
{
    observer->watch(frontProcess, false, false);
    ASSERT_TRUE(settle(0));
    EXPECT_EQ(backend->createdCount(), 1);
    // Kept to show that the repeated watch below does not even begin a new attempt.
    const int generation = observer->generation();

    observer->watch(frontProcess, false, false);
    EXPECT_FALSE(observer->registering());
    EXPECT_EQ(observer->generation(), generation);
    EXPECT_TRUE(observer->observing());

    observer->watch(frontProcess, false, true);
    EXPECT_TRUE(observer->registering());
    // A forced watch gives up the old registration at once, so there is a gap without events until
    // the new one is in place.
    EXPECT_FALSE(observer->observing());
    ASSERT_TRUE(settle(1));
    // Two were created in all but only one is installed: the renewal replaces the old registration
    // and does not add to it.
    EXPECT_EQ(backend->createdCount(), 2);
    EXPECT_EQ(backend->installedCount(), 1);

    // Another process re-registers too.
    backend->setWindows(dockProcess, windowIds(1));
    observer->watch(dockProcess, false, false);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(observer->pid(), std::optional<qint64>(dockProcess));
    EXPECT_EQ(backend->installedCount(), 1);
    // Window 1000 exists in both processes, so this also shows that delivery goes by process and
    // not by window id alone.
    EXPECT_EQ(backend->fire(frontProcess, WindowEventKind::windowMoved, 1000u), 0);
    EXPECT_EQ(backend->fire(dockProcess, WindowEventKind::windowMoved, 1000u), 1);
}

TEST_F(WindowEventObserverTest, WatchingNoProcessStopsAndStaysIdle)
{
    observer->watch(frontProcess, false, false);
    ASSERT_TRUE(settle(0));
    // Takes effect before the call returns, which is why the checks follow without waiting.
    observer->watch(std::nullopt, false, false);
    EXPECT_FALSE(observer->observing());
    EXPECT_FALSE(observer->registering());
    EXPECT_EQ(observer->pid(), std::nullopt);
    EXPECT_EQ(backend->installedCount(), 0);
    EXPECT_EQ(backend->fire(frontProcess, WindowEventKind::windowMoved, 1000u), 0);
    // Still the one change from the first watch: stopping by request is not reported through the
    // callback.
    EXPECT_EQ(changes, 1);
}

// Holds the build inside a request while stop is called on the main thread. The late result must
// neither be installed nor reported.
TEST_F(WindowEventObserverTest, AStopDuringTheRegistrationDropsIt)
{
    // The registration waits in its first request until the test lets it go.
    QSemaphore entered;
    // A pair of semaphores makes the order certain: entered tells the test that the build has
    // reached a request, and release lets the build go on.
    QSemaphore release;
    std::atomic<bool> hold = true;
    backend->setBeforeRequest([&](WindowEventKind, std::optional<quint64>) {
        // The exchange is true for the first request only, so later requests of the same build
        // pass without blocking.
        if (hold.exchange(false)) {
            entered.release();
            release.acquire();
        }
    });
    observer->watch(frontProcess, false, false);
    // Waits up to five seconds for the build to be inside its request. Stopping earlier could end
    // the attempt before it had begun and test something else.
    ASSERT_TRUE(entered.tryAcquire(1, 5000));
    // Has to return while the build is still held. If it waited for the build, the release below
    // would never be reached.
    observer->stop();
    EXPECT_FALSE(observer->registering());
    release.release();

    // The build finishes on its thread and is dropped on the main thread.
    ASSERT_TRUE(waitUntil([&] { return backend->createdCount() == 1 && backend->liveCount() == 0; }));
    // A dropped attempt does not count as one that has come back.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(observer->observing());
    EXPECT_EQ(backend->installedCount(), 0);
    EXPECT_EQ(backend->fire(frontProcess, WindowEventKind::windowMoved, 1000u), 0);
}

// The same hold as for stop, but here the observer itself is gone when the build finishes, so the
// result has to be discarded without touching it.
TEST_F(WindowEventObserverTest, AnObserverDestroyedDuringTheRegistrationIsNotReached)
{
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> hold = true;
    backend->setBeforeRequest([&](WindowEventKind, std::optional<quint64>) {
        if (hold.exchange(false)) {
            entered.release();
            release.acquire();
        }
    });
    observer->watch(frontProcess, false, false);
    ASSERT_TRUE(entered.tryAcquire(1, 5000));
    // The destructor must not wait for the held build either, as that is only released on the next
    // line.
    observer.reset();
    release.release();
    // The created count rules out the moment before anything was made, when the live count is zero
    // too. Waiting also keeps the semaphores alive until the build is done with them.
    ASSERT_TRUE(waitUntil([&] { return backend->createdCount() == 1 && backend->liveCount() == 0; }));
    // The counter belongs to the fixture and outlives the observer, so a callback that still ran
    // would show here.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(backend->installedCount(), 0);
}

// Calls the build directly with a clock of its own, so a slow application can be played through
// without real waiting.
TEST(WindowEventObserverBuild, TheDeadlineBoundsTheRegistration)
{
    // The clock moves only inside the requests, by the step each one takes.
    struct Case {
        const char* name;
        bool missionControl;
        double secondsPerRequest;
        bool expectedRegistration;
        int expectedWindows; // windows that got events
    };
    // In the first case 2 + 12 × 4 = 50 requests of 0.01 s take 0.5 s. In the second, the clock
    // stands at 0.2 + 4 × 0.4 = 1.8 s after the fourth window and no fifth is added. Overview mode
    // makes four requests, which take 1.2 s at 0.3 s each and 2.4 s at 0.6 s each.
    const std::vector<Case> cases{
        {"quick application: everything", false, 0.01, true, 12},
        // 2 application requests, then 4 per window: the deadline passes
        // while the windows are added, which only stops adding.
        {"slow windows: stops adding, keeps what it has", false, 0.1, true, 4},
        {"deadline passes before the application events", false, 1.6, false, 0},
        {"overview mode within the deadline", true, 0.3, true, 0},
        {"overview mode past the deadline", true, 0.6, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryWindowEvents backend;
        // More windows than the limit, so in window mode either the limit or the deadline ends the
        // adding, not the end of the list.
        backend.setWindows(frontProcess, windowIds(20));
        std::atomic<double> clock = 0;
        backend.setBeforeRequest([&](WindowEventKind, std::optional<quint64>) { clock = clock + c.secondsPerRequest; });
        const std::atomic<bool> cancelled = false;
        std::unique_ptr<WindowEventRegistration> registration = WindowEventObserver::build(
            backend, frontProcess, c.missionControl, cancelled, [&] { return clock.load(); });
        // Past the deadline, application events in either mode give no registration at all,
        // whereas window events only leave the rest out.
        EXPECT_EQ(registration != nullptr, c.expectedRegistration);
        if (registration) {
            registration->install([](WindowEventKind) {});
            EXPECT_EQ(backend.watchedWindows(frontProcess).size(), c.expectedWindows);
        }
    }
}

TEST(WindowEventObserverBuild, ACancelledBuildYieldsNothing)
{
    MemoryWindowEvents backend;
    backend.setWindows(frontProcess, windowIds(3));
    // Passed by reference and read while the build runs, so the hook below can raise it in the
    // middle.
    std::atomic<bool> cancelled = false;
    int requests = 0;
    // Cancelled while the windows are being added.
    backend.setBeforeRequest([&](WindowEventKind, std::optional<quint64> window) {
        ++requests;
        if (window)
            cancelled = true;
    });
    // The application events were already registered by then. Unlike the deadline, a cancel throws
    // away what the build has; the clock stands still at zero, so the deadline plays no part.
    EXPECT_EQ(WindowEventObserver::build(backend, frontProcess, false, cancelled, [] { return 0.0; }), nullptr);
    // Cancelled before it starts: not even an observer is made.
    const int before = backend.createdCount();
    EXPECT_EQ(WindowEventObserver::build(backend, frontProcess, false, cancelled, [] { return 0.0; }), nullptr);
    EXPECT_EQ(backend.createdCount(), before);
}

TEST(WindowEventNames, EachKindHasItsName)
{
    const std::vector<std::pair<WindowEventKind, const char*>> cases{
        {WindowEventKind::focusedWindowChanged, "AXFocusedWindowChanged"},
        {WindowEventKind::windowCreated, "AXWindowCreated"},
        {WindowEventKind::windowResized, "AXWindowResized"},
        {WindowEventKind::windowMoved, "AXWindowMoved"},
        {WindowEventKind::windowMiniaturized, "AXWindowMiniaturized"},
        {WindowEventKind::windowDeminiaturized, "AXWindowDeminiaturized"},
        {WindowEventKind::exposeShowAllWindows, "AXExposeShowAllWindows"},
        {WindowEventKind::exposeShowFrontWindows, "AXExposeShowFrontWindows"},
        {WindowEventKind::exposeShowDesktop, "AXExposeShowDesktop"},
        {WindowEventKind::exposeExit, "AXExposeExit"},
    };
    for (const auto& [kind, name] : cases) {
        EXPECT_EQ(windowEventName(kind), QString::fromLatin1(name));
        // Checked in both directions: the four names with the prefix must be overview events and
        // the other six must not.
        EXPECT_EQ(isExposeEvent(kind), QString::fromLatin1(name).startsWith(QStringLiteral("AXExpose"))) << name;
    }
}

} // namespace
