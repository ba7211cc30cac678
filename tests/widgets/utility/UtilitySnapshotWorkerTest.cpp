// The keyed snapshot worker: refusals per key, minimum intervals on a
// scripted clock, generations and the running limit. Captures wait on gates
// the test opens, so every order is driven, never timed.
#include "widgets/utility/UtilityBackgroundSnapshot.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using Key = UtilitySnapshotWorker::Key;

namespace {

struct SnapshotScript {
    double now = 100;
    std::vector<QString> delivered;
    // One gate per request; a capture waits until its gate opens.
    std::vector<std::shared_ptr<QSemaphore>> gates;
    std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);

    UtilitySnapshotWorker::Clock clock()
    {
        return [this] { return now; };
    }

    // Requests `key`, delivering `label`; its capture waits for its gate.
    bool ask(UtilitySnapshotWorker& worker, Key key, const QString& label, double interval = 0)
    {
        auto gate = std::make_shared<QSemaphore>(0);
        const bool queued = worker.request(
            key, interval,
            [gate, label, started = started] {
                ++*started;
                gate->acquire();
                return label;
            },
            [this](const QString& value) { delivered.push_back(value); });
        if (queued)
            gates.push_back(gate);
        return queued;
    }

    void open(size_t index) { gates.at(index)->release(); }
    void openAll()
    {
        for (auto& gate : gates)
            gate->release();
    }

    bool waitDelivered(size_t count)
    {
        return waitUntil([&] { return delivered.size() >= count; });
    }
};

} // namespace

TEST(UtilitySnapshotWorkerTest, refusesAKeyThatWaitsOrRuns)
{
    SnapshotScript script;
    UtilitySnapshotWorker worker(1, script.clock());
    EXPECT_TRUE(script.ask(worker, Key::trash, QStringLiteral("trash")));
    EXPECT_TRUE(worker.isRunning(Key::trash));
    EXPECT_FALSE(script.ask(worker, Key::trash, QStringLiteral("again")));
    EXPECT_TRUE(script.ask(worker, Key::disks, QStringLiteral("disks")));
    EXPECT_TRUE(worker.isWaiting(Key::disks));
    EXPECT_FALSE(script.ask(worker, Key::disks, QStringLiteral("again")));

    script.openAll();
    ASSERT_TRUE(script.waitDelivered(2));
    EXPECT_EQ(script.delivered, (std::vector<QString>{QStringLiteral("trash"), QStringLiteral("disks")}));
    EXPECT_EQ(worker.runningCount(), 0);
}

TEST(UtilitySnapshotWorkerTest, minimumIntervalCountsFromTheLastDelivery)
{
    struct Case {
        const char* name;
        double interval;
        double elapsed; // clock advance after the delivery
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"too soon", 1, 0.5, false},
        {"exactly the interval", 1, 1, true},
        {"later", 1, 3, true},
        {"no interval", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotScript script;
        UtilitySnapshotWorker worker(2, script.clock());
        ASSERT_TRUE(script.ask(worker, Key::volume, QStringLiteral("first"), c.interval));
        // Time passes between request and delivery: the interval counts from the delivery.
        script.now += 10;
        script.open(0);
        ASSERT_TRUE(script.waitDelivered(1));
        script.now += c.elapsed;
        const bool accepted = script.ask(worker, Key::volume, QStringLiteral("second"), c.interval);
        EXPECT_EQ(accepted, c.accepted);
        script.openAll();
        if (accepted) {
            EXPECT_TRUE(script.waitDelivered(2));
        }
    }
}

TEST(UtilitySnapshotWorkerTest, invalidateDropsOldResultsAndForgetsDeliveryTimes)
{
    SnapshotScript script;
    UtilitySnapshotWorker worker(2, script.clock());
    ASSERT_TRUE(script.ask(worker, Key::power, QStringLiteral("power"), 5));
    script.open(0);
    ASSERT_TRUE(script.waitDelivered(1));
    EXPECT_FALSE(script.ask(worker, Key::power, QStringLiteral("refused"), 5));

    ASSERT_TRUE(script.ask(worker, Key::ports, QStringLiteral("old ports")));
    worker.invalidate();
    // The delivery time is forgotten, and the old capture no longer blocks its key.
    EXPECT_TRUE(script.ask(worker, Key::power, QStringLiteral("power again"), 5));
    EXPECT_TRUE(script.ask(worker, Key::ports, QStringLiteral("new ports")));
    // The new ports request waits until the old one has finished.
    EXPECT_TRUE(worker.isWaiting(Key::ports));

    script.open(1); // old ports
    ASSERT_TRUE(waitUntil([&] { return !worker.isWaiting(Key::ports); }));
    script.openAll();
    ASSERT_TRUE(script.waitDelivered(3));
    QCoreApplication::processEvents();
    // The old result was dropped; the new ones arrived.
    EXPECT_EQ(std::count(script.delivered.begin(), script.delivered.end(), QStringLiteral("old ports")), 0);
    EXPECT_NE(std::find(script.delivered.begin(), script.delivered.end(), QStringLiteral("new ports")), script.delivered.end());
    EXPECT_NE(std::find(script.delivered.begin(), script.delivered.end(), QStringLiteral("power again")), script.delivered.end());
}

TEST(UtilitySnapshotWorkerTest, aDroppedResultRecordsNoDeliveryTime)
{
    SnapshotScript script;
    UtilitySnapshotWorker worker(2, script.clock());
    ASSERT_TRUE(script.ask(worker, Key::radios, QStringLiteral("dropped"), 30));
    worker.invalidate();
    script.open(0);
    ASSERT_TRUE(waitUntil([&] { return !worker.isRunning(Key::radios); }));
    EXPECT_TRUE(script.delivered.empty());
    EXPECT_TRUE(script.ask(worker, Key::radios, QStringLiteral("kept"), 30));
    script.openAll();
    ASSERT_TRUE(script.waitDelivered(1));
    EXPECT_EQ(script.delivered, std::vector<QString>{QStringLiteral("kept")});
}

TEST(UtilitySnapshotWorkerTest, atMostLimitRunAndTheRestStartInArrivalOrder)
{
    SnapshotScript script;
    UtilitySnapshotWorker worker(2, script.clock());
    ASSERT_TRUE(script.ask(worker, Key::trash, QStringLiteral("A")));
    ASSERT_TRUE(script.ask(worker, Key::disks, QStringLiteral("B")));
    ASSERT_TRUE(script.ask(worker, Key::power, QStringLiteral("C")));
    EXPECT_EQ(worker.runningCount(), 2);
    EXPECT_TRUE(worker.isWaiting(Key::power));
    ASSERT_TRUE(waitUntil([&] { return *script.started == 2; }));

    script.open(1); // B finishes first
    ASSERT_TRUE(script.waitDelivered(1));
    EXPECT_EQ(script.delivered.front(), QStringLiteral("B"));
    EXPECT_TRUE(worker.isRunning(Key::power));
    EXPECT_EQ(worker.runningCount(), 2);

    script.openAll();
    ASSERT_TRUE(script.waitDelivered(3));
    EXPECT_EQ(worker.runningCount(), 0);
}

TEST(UtilitySnapshotWorkerTest, aLimitBelowOneCountsAsOne)
{
    UtilitySnapshotWorker worker(0);
    EXPECT_EQ(worker.limit(), 1);
}

TEST(UtilitySnapshotWorkerTest, releasingTheWorkerWhileACaptureRunsDeliversNothing)
{
    SnapshotScript script;
    auto worker = std::make_unique<UtilitySnapshotWorker>(1, script.clock());
    ASSERT_TRUE(script.ask(*worker, Key::identity, QStringLiteral("late")));
    ASSERT_TRUE(waitUntil([&] { return *script.started == 1; }));
    script.open(0);
    worker.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.delivered.empty());
}

TEST(UtilitySnapshotWorkerTest, anIdleProbeThreadEndsWithinSecondsNotHalfAMinuteIntoTheRest)
{
    // The first faces' probes run as the dock starts; their threads must be
    // gone before it rests (10 s after it shows), yet a tap right after a
    // probe finds its thread still there.
    UtilitySnapshotWorker worker(2);
    EXPECT_GE(worker.threadExpiry(), 1000);
    EXPECT_LE(worker.threadExpiry(), 5000);
}
