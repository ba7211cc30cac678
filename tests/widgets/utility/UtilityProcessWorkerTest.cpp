// The keyed command worker: one job per key, at most `limit` running, arrival
// order, and cancelAll killing children and dropping results.
#include "widgets/utility/UtilityProcessWorker.h"

#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Jobs that wait until the test lets each of them go.
struct Gates {
    // One semaphore per key. Each is shared with its jobs, so a job can still wait on it whatever
    // happens to the map.
    std::map<QString, std::shared_ptr<QSemaphore>> gates;
    QStringList delivered;

    // Creates the semaphore on first use and returns the same one afterwards, so a test can
    // release a key either before or after its job starts.
    std::shared_ptr<QSemaphore> gate(const QString& key)
    {
        auto& gate = gates[key];
        if (!gate)
            gate = std::make_shared<QSemaphore>();
        return gate;
    }

    // Returns the worker's own answer: false means that the key was refused and no job was added.
    bool request(UtilityProcessWorker& worker, const QString& key)
    {
        // Fetched here, on the test's thread, and captured by the job, so that the worker's thread
        // does not touch the map.
        std::shared_ptr<QSemaphore> gate = this->gate(key);
        return worker.request(
            key,
            [gate, key](UtilityProcessCancellation&) {
                // Uses up one permit. A second job with the same key needs another.
                gate->acquire();
                return key;
            },
            [this](const QString& value) { delivered.append(value); });
    }

    // Opens only the gates that exist by now, so it belongs after the requests. Ten permits each
    // are more than any key here uses up.
    void releaseAll()
    {
        for (auto& [key, gate] : gates)
            gate->release(10);
    }
};

} // namespace

TEST(UtilityProcessWorkerTest, refusesAKeyThatWaitsOrRunsAndRunsAtMostTwo)
{
    // Two places and three jobs: A and B run, C has to wait.
    UtilityProcessWorker worker(2);
    Gates jobs;
    EXPECT_TRUE(jobs.request(worker, QStringLiteral("A")));
    EXPECT_TRUE(jobs.request(worker, QStringLiteral("B")));
    EXPECT_TRUE(jobs.request(worker, QStringLiteral("C")));

    EXPECT_EQ(worker.runningCount(), 2);
    EXPECT_TRUE(worker.isRunning(QStringLiteral("A")));
    EXPECT_TRUE(worker.isRunning(QStringLiteral("B")));
    EXPECT_TRUE(worker.isWaiting(QStringLiteral("C")));
    // Running and waiting keys alike are refused.
    EXPECT_FALSE(jobs.request(worker, QStringLiteral("A")));
    EXPECT_FALSE(jobs.request(worker, QStringLiteral("C")));

    // B is let go before A, to show that a place is freed by whichever job ends and not just by
    // the oldest.
    jobs.gate(QStringLiteral("B"))->release();
    ASSERT_TRUE(waitUntil([&] { return jobs.delivered.size() == 1; }));
    EXPECT_EQ(jobs.delivered, QStringList{QStringLiteral("B")});
    // The waiting job takes the free place.
    EXPECT_TRUE(worker.isRunning(QStringLiteral("C")));
    // Back at 2 as soon as B has delivered: A still runs and C has moved up.
    EXPECT_EQ(worker.runningCount(), 2);

    jobs.gate(QStringLiteral("C"))->release();
    jobs.gate(QStringLiteral("A"))->release();
    ASSERT_TRUE(waitUntil([&] { return jobs.delivered.size() == 3; }));
    EXPECT_EQ(worker.runningCount(), 0);
    // A key that has delivered may be asked for again.
    EXPECT_TRUE(jobs.request(worker, QStringLiteral("A")));
    // A's single permit went to its first run, so the repeated job waits until this call.
    jobs.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return jobs.delivered.size() == 4; }));
}

TEST(UtilityProcessWorkerTest, waitingJobsStartInArrivalOrder)
{
    // One place makes the order of delivery the same as the order of starting; with two,
    // neighbours could overtake each other.
    UtilityProcessWorker worker(1);
    Gates jobs;
    for (const char* key : {"first", "second", "third"})
        ASSERT_TRUE(jobs.request(worker, QString::fromLatin1(key)));
    // All gates open together once the three jobs are queued, so the order comes from the worker
    // and not from the releases.
    jobs.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return jobs.delivered.size() == 3; }));
    EXPECT_EQ(jobs.delivered, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
}

TEST(UtilityProcessWorkerTest, cancelAllKillsRunningChildrenAndDeliversNothing)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    // The marker file tells the test that the script is running; the sleep then keeps it alive far
    // longer than the test waits.
    const QString program
        = writeFakeProgram(dir.path(), QStringLiteral("long"), QStringLiteral("touch '%1'; sleep 30").arg(marker));
    UtilityProcessWorker worker(1);
    int delivered = 0;
    bool waitingRan = false;
    // Used for the first request and for the one refused later, so only the key's state can
    // explain the different answers.
    auto run = [program](UtilityProcessCancellation& token) {
        UtilityProcess::Options options;
        options.timeout = 30;
        return UtilityProcess::run(program, {}, options, token);
    };
    ASSERT_TRUE(worker.request(QStringLiteral("long"), run, [&](const UtilityProcessResult&) { ++delivered; }));
    ASSERT_TRUE(worker.request(
        QStringLiteral("queued"),
        [&waitingRan](UtilityProcessCancellation&) {
            waitingRan = true;
            return 0;
        },
        [&](int) { ++delivered; }));
    // Without this wait the cancel could come before there is a child to kill.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(marker); }));

    worker.cancelAll();
    // The killed job still holds its key until it has ended.
    EXPECT_FALSE(worker.request(QStringLiteral("long"), run, [&](const UtilityProcessResult&) { ++delivered; }));
    // A waiting job loses its key at once, while a running one keeps it until its child has ended.
    EXPECT_FALSE(worker.isWaiting(QStringLiteral("queued")));
    // The limit of 5000 ms is well below the script's 30 seconds, so the job cannot have ended by
    // itself.
    ASSERT_TRUE(waitUntil([&] { return !worker.isRunning(QStringLiteral("long")); }, 5000));
    // Leaves time for a late delivery to show up before the counts are checked.
    spinFor(50);
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(waitingRan);

    // The worker takes new work at once.
    bool fresh = false;
    // Cancelling is not a shutdown: a request made afterwards runs and delivers as usual.
    ASSERT_TRUE(worker.request(
        QStringLiteral("fresh"), [](UtilityProcessCancellation&) { return 1; }, [&](int) { fresh = true; }));
    EXPECT_TRUE(waitUntil([&] { return fresh; }));
}
