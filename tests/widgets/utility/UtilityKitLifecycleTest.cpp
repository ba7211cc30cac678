// The kit's lifecycle: the tick exists exactly while the kit is active,
// stale continuations do nothing, and an inactive kit runs no timer.
#include "widgets/utility/UtilityKit.h"

#include "support/TestEnvironment.h"
#include "platform/UtilityProcess.h"
#include "platform/memory/MemoryNetworkPathMonitor.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

int lifecycleRunningTimers(const UtilityKit& kit)
{
    int running = 0;
    for (const QTimer* timer : kit.findChildren<QTimer*>()) {
        if (timer->isActive())
            ++running;
    }
    return running;
}

// A kit whose start-up work never comes on its own (tests call it).
std::unique_ptr<UtilityKit> lifecycleKit()
{
    auto kit = std::make_unique<UtilityKit>(false);
    kit->setLifecycleIntervals(UtilityKit::tickIntervalMs, 1000000);
    // No real programs: the start-up readouts must start nothing here.
    kit->programs = UtilityPrograms{};
    return kit;
}

} // namespace

TEST(UtilityKitLifecycleTest, theTickRunsExactlyWhileActive)
{
    auto kit = lifecycleKit();
    EXPECT_EQ(kit->tickTimer(), nullptr);
    EXPECT_EQ(lifecycleRunningTimers(*kit), 0);

    kit->setActive(true);
    ASSERT_NE(kit->tickTimer(), nullptr);
    EXPECT_TRUE(kit->tickTimer()->isActive());
    EXPECT_EQ(kit->tickTimer()->interval(), 1200);
    EXPECT_EQ(kit->tickTimer()->timerType(), Qt::CoarseTimer);
    const quint64 first = kit->activation();
    const QTimer* tick = kit->tickTimer();

    // Turning on an active kit changes nothing.
    kit->setActive(true);
    EXPECT_EQ(kit->activation(), first);
    EXPECT_EQ(kit->tickTimer(), tick);

    kit->setActive(false);
    EXPECT_EQ(kit->tickTimer(), nullptr);
    EXPECT_GT(kit->activation(), first);
    // The idle cost: hidden and history off, no timer of the kit runs.
    EXPECT_EQ(lifecycleRunningTimers(*kit), 0);
    const quint64 off = kit->activation();
    kit->setActive(false);
    EXPECT_EQ(kit->activation(), off + 1);
    EXPECT_EQ(lifecycleRunningTimers(*kit), 0);
}

TEST(UtilityKitLifecycleTest, theTickPollsTheClipboardAndAStaleTickDoesNothing)
{
    auto kit = lifecycleKit();
    int polls = 0;
    int suspends = 0;
    kit->clipboardPoll = [&] { ++polls; };
    kit->clipboardSuspend = [&] { ++suspends; };
    kit->setLifecycleIntervals(5, 1000000);
    kit->setActive(true);
    const quint64 first = kit->activation();
    // The timer drives the poll on its own.
    ASSERT_TRUE(waitUntil([&] { return polls >= 2; }));

    kit->runTick(first);
    const int before = polls;
    kit->runTick(first);
    EXPECT_EQ(polls, before + 1);

    kit->setActive(false);
    EXPECT_EQ(suspends, 1);
    const int afterStop = polls;
    kit->runTick(first);
    kit->runTick(kit->activation());
    QCoreApplication::processEvents();
    EXPECT_EQ(polls, afterStop);

    // A new activation: ticks of the old one still do nothing.
    kit->setActive(true);
    const int restarted = polls;
    kit->runTick(first);
    EXPECT_EQ(polls, restarted);
    kit->runTick(kit->activation());
    EXPECT_EQ(polls, restarted + 1);
    kit->setActive(false);
}

TEST(UtilityKitLifecycleTest, aStaleStartupStartsNothing)
{
    auto kit = lifecycleKit();
    // A face that shows the path is on the dock.
    kit->watchNetworkPath();
    kit->setActive(true);
    const quint64 first = kit->activation();
    kit->setActive(false);
    kit->runStartup(first);
    EXPECT_FALSE(kit->watchesNetwork());
    EXPECT_EQ(lifecycleRunningTimers(*kit), 0);

    kit->setActive(true);
    kit->runStartup(first);
    EXPECT_FALSE(kit->watchesNetwork());
    kit->runStartup(kit->activation());
    EXPECT_TRUE(kit->watchesNetwork());
    kit->setActive(false);
    EXPECT_FALSE(kit->watchesNetwork());
}

TEST(UtilityKitLifecycleTest, withoutAFaceThatShowsThePathNoNetworkInformationLoads)
{
    // The system's own network information, not a fake: nothing of it may
    // load on a dock that does not show the path, nor is a watch asked of the
    // source the kit is handed.
    auto kit = lifecycleKit();
    auto paths = std::make_shared<MemoryNetworkPathMonitor>();
    kit->networkPaths = paths;
    kit->setActive(true);
    kit->runStartup(kit->activation());
    EXPECT_FALSE(kit->watchesNetwork());
    EXPECT_EQ(QNetworkInformation::instance(), nullptr);
    EXPECT_EQ(kit->networkPath(), QStringLiteral("Checking link"));
    kit->setActive(false);
    kit->setActive(true);
    kit->runStartup(kit->activation());
    EXPECT_FALSE(kit->watchesNetwork());
    EXPECT_EQ(QNetworkInformation::instance(), nullptr);
    EXPECT_EQ(paths->watchCount(), 0);
    kit->setActive(false);
}

TEST(UtilityKitLifecycleTest, theNetworkPathIsReadFromTheSourceItIsHandedAndFollowed)
{
    struct Case {
        const char* name;
        bool source; // whether the kit is handed a source that can watch
        NetworkPath path;
        QString shown;
    };
    const Case cases[] = {
        {"no source", false, {}, QStringLiteral("Unavailable")},
        {"wifi", true, {NetworkReachability::online, NetworkMedium::wifi}, QStringLiteral("Wi\u2011Fi \u00B7 ready")},
        {"ethernet", true, {NetworkReachability::online, NetworkMedium::ethernet},
         QStringLiteral("Ethernet \u00B7 ready")},
        {"local only", true, {NetworkReachability::local, NetworkMedium::wifi}, QStringLiteral("Needs a connection")},
        {"disconnected", true, {NetworkReachability::disconnected, NetworkMedium::unknown}, QStringLiteral("Offline")},
        {"online over another medium", true, {NetworkReachability::online, NetworkMedium::bluetooth},
         QStringLiteral("Online")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto kit = lifecycleKit();
        auto paths = std::make_shared<MemoryNetworkPathMonitor>();
        paths->setAvailable(c.source);
        paths->setPath(c.path);
        kit->networkPaths = paths;
        kit->watchNetworkPath();
        kit->setActive(true);
        kit->runStartup(kit->activation());
        EXPECT_EQ(kit->networkPath(), c.shown);
        EXPECT_EQ(paths->watchCount(), c.source ? 1 : 0);
        if (c.source) {
            // A change reaches the face while the watch lasts.
            paths->setPath({NetworkReachability::online, NetworkMedium::cellular});
            EXPECT_EQ(kit->networkPath(), QStringLiteral("Cellular \u00B7 ready"));
        }
        kit->setActive(false);
        EXPECT_EQ(paths->watchCount(), 0);
    }
}

TEST(UtilityKitLifecycleTest, theNetworkWatchStartsOnceAFaceAsksAndNotBeforeTheStartupWork)
{
    // When the face asks, relative to the kit's activation and its start-up
    // work; then how many times the watch started, before and after that
    // start-up work ran.
    enum class Ask { never, beforeActivation, beforeStartup, afterStartup };
    struct Case {
        const char* name;
        Ask ask;
        int startsBeforeStartup;
        int startsAfterStartupAndAsk;
        QString path;
    };
    const std::vector<Case> cases = {
        {"no face", Ask::never, 0, 0, QStringLiteral("Checking link")},
        {"face shown before the kit turns on", Ask::beforeActivation, 0, 1, QStringLiteral("Wi‑Fi · ready")},
        {"face shown before the start-up work", Ask::beforeStartup, 0, 1, QStringLiteral("Wi‑Fi · ready")},
        {"face shown after the start-up work", Ask::afterStartup, 0, 1, QStringLiteral("Wi‑Fi · ready")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto kit = lifecycleKit();
        int starts = 0;
        std::vector<quint64> activations;
        UtilityKit* raw = kit.get();
        kit->networkWatchStart = [&, raw](quint64 activation) {
            ++starts;
            activations.push_back(activation);
            raw->receiveNetworkPath(activation, UtilityKit::NetworkLink::wifi);
        };
        if (c.ask == Ask::beforeActivation)
            kit->watchNetworkPath();
        EXPECT_EQ(starts, 0);
        kit->setActive(true);
        if (c.ask == Ask::beforeStartup)
            kit->watchNetworkPath();
        // Turning the kit on starts no watch of its own.
        EXPECT_EQ(starts, c.startsBeforeStartup);
        EXPECT_EQ(kit->networkPath(), QStringLiteral("Checking link"));
        kit->runStartup(kit->activation());
        if (c.ask == Ask::afterStartup)
            kit->watchNetworkPath();
        EXPECT_EQ(starts, c.startsAfterStartupAndAsk);
        EXPECT_EQ(kit->watchesNetwork(), c.startsAfterStartupAndAsk > 0);
        EXPECT_EQ(kit->networkPath(), c.path);
        // Asking again while it runs starts nothing more.
        if (c.ask != Ask::never)
            kit->watchNetworkPath();
        EXPECT_EQ(starts, c.startsAfterStartupAndAsk);
        for (quint64 activation : activations)
            EXPECT_EQ(activation, kit->activation());

        // The next activation's start-up work starts it again for a dock
        // that shows the path.
        kit->setActive(false);
        EXPECT_FALSE(kit->watchesNetwork());
        kit->setActive(true);
        EXPECT_EQ(starts, c.startsAfterStartupAndAsk);
        kit->runStartup(kit->activation());
        EXPECT_EQ(starts, 2 * c.startsAfterStartupAndAsk);
        EXPECT_EQ(kit->watchesNetwork(), c.ask != Ask::never);
        kit->setActive(false);
    }
}

TEST(UtilityKitLifecycleTest, aPreviewKitWatchesNoNetwork)
{
    UtilityKit kit(true);
    int starts = 0;
    kit.networkWatchStart = [&](quint64) { ++starts; };
    kit.watchNetworkPath();
    kit.setActive(true);
    kit.runStartup(kit.activation());
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(kit.networkPath(), QStringLiteral("Wi‑Fi · ready"));
}

TEST(UtilityKitLifecycleTest, networkReadingsPublishOnlyChangesOfTheCurrentActivation)
{
    struct Case {
        UtilityKit::NetworkLink link;
        QString text;
        bool ready;
    };
    const std::vector<Case> cases = {
        // No network information on the system at all.
        {UtilityKit::NetworkLink::unknown, QStringLiteral("Unavailable"), false},
        {UtilityKit::NetworkLink::offline, QStringLiteral("Offline"), false},
        {UtilityKit::NetworkLink::needsConnection, QStringLiteral("Needs a connection"), false},
        {UtilityKit::NetworkLink::wifi, QStringLiteral("Wi\u2011Fi \u00B7 ready"), true},
        {UtilityKit::NetworkLink::ethernet, QStringLiteral("Ethernet \u00B7 ready"), true},
        {UtilityKit::NetworkLink::cellular, QStringLiteral("Cellular \u00B7 ready"), true},
        {UtilityKit::NetworkLink::other, QStringLiteral("Online"), true},
    };
    auto kit = lifecycleKit();
    EXPECT_EQ(kit->networkPath(), QStringLiteral("Checking link"));
    kit->setActive(true);
    int changes = 0;
    QObject::connect(kit.get(), &UtilityKit::networkChanged, [&] { ++changes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const int before = changes;
        kit->receiveNetworkPath(kit->activation(), c.link);
        EXPECT_EQ(kit->networkPath(), c.text);
        EXPECT_EQ(kit->networkReady(), c.ready);
        EXPECT_EQ(changes, before + 1);
        // The same reading again publishes nothing.
        kit->receiveNetworkPath(kit->activation(), c.link);
        EXPECT_EQ(changes, before + 1);
    }
    const quint64 old = kit->activation();
    kit->setActive(false);
    kit->receiveNetworkPath(old, UtilityKit::NetworkLink::offline);
    EXPECT_EQ(kit->networkPath(), QStringLiteral("Online"));
}

TEST(UtilityKitLifecycleTest, aPreviewKitNeverStarts)
{
    UtilityKit kit(true);
    EXPECT_EQ(kit.networkPath(), QStringLiteral("Wi\u2011Fi \u00B7 ready"));
    EXPECT_TRUE(kit.networkReady());
    kit.setActive(true);
    EXPECT_EQ(kit.tickTimer(), nullptr);
    EXPECT_EQ(kit.activation(), 0u);
    EXPECT_EQ(lifecycleRunningTimers(kit), 0);
}

TEST(UtilityKitLifecycleTest, stopClosesTheSnapshotCapturesUntilTheKitStartsAgain)
{
    auto kit = lifecycleKit();
    kit->setActive(true);
    kit->stop();
    EXPECT_EQ(kit->tickTimer(), nullptr);
    EXPECT_FALSE(kit->captures().isAccepting());
    EXPECT_EQ(UtilityProcessSnapshot::output(kit->captures(), QStringLiteral("/bin/echo"), {QStringLiteral("x")}, 5),
              std::nullopt);
    kit->setActive(true);
    EXPECT_TRUE(kit->captures().isAccepting());
    EXPECT_EQ(UtilityProcessSnapshot::output(kit->captures(), QStringLiteral("/bin/echo"), {QStringLiteral("x")}, 5),
              std::optional<QString>(QStringLiteral("x\n")));
    kit->setActive(false);
}

// Each kit closes its own captures, and those it shares: a kit that stops
// leaves another kit's captures running, and ends the captures of whatever
// it was handed them with.
TEST(UtilityKitLifecycleTest, stopClosesTheKitsOwnCapturesAndThoseItShares)
{
    auto shared = std::make_shared<UtilityProcessLifetime>();
    UtilityKit stopping(false, nullptr, shared);
    auto other = lifecycleKit();
    stopping.stop();
    EXPECT_FALSE(shared->isAccepting()) << "the registry the kit was handed is the kit's";
    EXPECT_FALSE(stopping.captures().isAccepting());
    EXPECT_TRUE(other->captures().isAccepting()) << "another kit's captures are its own";
    EXPECT_EQ(UtilityProcessSnapshot::output(other->captures(), QStringLiteral("/bin/echo"), {QStringLiteral("y")}, 5),
              std::optional<QString>(QStringLiteral("y\n")));
}

TEST(UtilityKitLifecycleTest, anActiveKitTicksOnlyWhileTheTickServesSomething)
{
    // The dock at rest with the clipboard history off and no radio face has
    // nothing to poll: its kit is active but the 1.2 s timer stays stopped.
    struct Case {
        bool clipboardPolling;
        bool radiosRequested;
        bool surfaceVisible;
        bool ticking;
    };
    const Case cases[] = {
        {true, false, true, true},
        {true, false, false, true},
        {false, false, true, false},
        {false, false, false, false},
        {false, true, true, true},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        auto kit = lifecycleKit();
        kit->setClipboardPolling(c.clipboardPolling);
        kit->setSurfaceVisible(c.surfaceVisible);
        kit->setActive(true);
        if (c.radiosRequested)
            kit->refreshRadios();
        ASSERT_NE(kit->tickTimer(), nullptr);
        EXPECT_EQ(kit->ticking(), c.ticking) << c.clipboardPolling << c.radiosRequested << c.surfaceVisible;
        EXPECT_EQ(kit->tickTimer()->isActive(), c.ticking);
        kit->setActive(false);
    }
}

TEST(UtilityKitLifecycleTest, turningTheClipboardPollingOnAndOffStartsAndStopsTheTick)
{
    auto kit = lifecycleKit();
    int polls = 0;
    kit->clipboardPoll = [&] { ++polls; };
    kit->setLifecycleIntervals(5, 1000000);
    kit->setClipboardPolling(false);
    kit->setActive(true);
    EXPECT_FALSE(kit->ticking());
    // Nothing polls while stopped, however long the event loop runs.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(40);
    ASSERT_TRUE(waitUntil([&] { return !wait.isActive(); }));
    EXPECT_EQ(polls, 0);

    kit->setClipboardPolling(true);
    EXPECT_TRUE(kit->ticking());
    ASSERT_TRUE(waitUntil([&] { return polls >= 2; }));

    kit->setClipboardPolling(false);
    EXPECT_FALSE(kit->ticking());
    // The surface turning visible brings no tick without a radio face.
    kit->setSurfaceVisible(true);
    EXPECT_FALSE(kit->ticking());
    kit->setActive(false);
    EXPECT_EQ(kit->tickTimer(), nullptr);
}
