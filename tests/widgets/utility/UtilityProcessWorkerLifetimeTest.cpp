// The command worker's registry of tokens: every waiting and running job has
// one, finished jobs leave it, and cancelAll reaches the running child.
#include "widgets/utility/UtilityProcessWorker.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

// With one place, the first job holds the thread at a gate while the second waits, which gives one
// token of each kind to count.
TEST(UtilityProcessWorkerLifetimeTest, tokensLiveExactlyWhileTheirJobsWaitOrRun)
{
    UtilityProcessWorker worker(1);
    // Shared with the job, so the semaphore lives on for it even if a failed ASSERT leaves the
    // test early.
    auto gate = std::make_shared<QSemaphore>(0);
    auto waitingRan = std::make_shared<std::atomic<bool>>(false);
    QStringList delivered;
    ASSERT_TRUE(worker.request(
        QStringLiteral("first"),
        [gate](UtilityProcessCancellation&) {
            gate->acquire();
            return QStringLiteral("first");
        },
        [&](const QString& value) { delivered.append(value); }));
    ASSERT_TRUE(worker.request(
        QStringLiteral("second"),
        [waitingRan](UtilityProcessCancellation&) {
            *waitingRan = true;
            return QStringLiteral("second");
        },
        [&](const QString& value) { delivered.append(value); }));
    // One running and one waiting make 2. The gate is still closed, so neither job can have
    // finished by now.
    EXPECT_EQ(worker.lifetime().count(), 2);

    // One permit is enough, as only the first job acquires it.
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_TRUE(*waitingRan);
    // Checked right after the last delivery: a token must be gone by the time its result arrives,
    // not at some later point.
    EXPECT_EQ(worker.lifetime().count(), 0);
}

// Covers the two fates of a job under cancelAll: the running one has its child killed, the waiting
// one is dropped before its function is called.
TEST(UtilityProcessWorkerLifetimeTest, cancelAllKillsARunningChildAndSkipsWaitingCaptures)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    UtilityProcessWorker worker(1);
    // Stays at -1 until the run returns, so an outcome that was never stored cannot pass for
    // cancelled.
    auto outcome = std::make_shared<std::atomic<int>>(-1);
    auto waitingRan = std::make_shared<std::atomic<bool>>(false);
    bool anyDelivered = false;
    ASSERT_TRUE(worker.request(
        QStringLiteral("sleeper"),
        [outcome, marker](UtilityProcessCancellation& token) {
            UtilityProcess::Options options;
            options.timeout = 30;
            // The argument after the script becomes $0, so the marker path needs no quoting within
            // the script. Because of exec, sleep takes over the shell's process and the kill hits
            // it directly instead of leaving it behind.
            const UtilityProcessResult result = UtilityProcess::run(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("echo > \"$0\"; exec /bin/sleep 100"), marker}, options, token);
            *outcome = int(result.outcome);
            return result;
        },
        [&](const UtilityProcessResult&) { anyDelivered = true; }));
    ASSERT_TRUE(worker.request(
        QStringLiteral("waiting"),
        [waitingRan](UtilityProcessCancellation&) {
            *waitingRan = true;
            return 0;
        },
        [&](int) { anyDelivered = true; }));
    ASSERT_TRUE(worker.isRunning(QStringLiteral("sleeper")));
    // The child is running before the cancel.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(marker); }, 10000));

    worker.cancelAll();
    // The registry is empty at once, although the killed job is still ending. A count of 0
    // therefore does not mean that every key is free again.
    EXPECT_EQ(worker.lifetime().count(), 0);
    // A key whose killed job has not finished yet is still refused.
    EXPECT_FALSE(worker.request(QStringLiteral("sleeper"), [](UtilityProcessCancellation&) { return 0; }, [](int) {}));
    // The sleep would last 100 seconds, so an end within these 10 comes from the kill.
    ASSERT_TRUE(waitUntil([&] { return !worker.isRunning(QStringLiteral("sleeper")); }, 10000));
    EXPECT_EQ(*outcome, int(UtilityProcessOutcome::cancelled));
    // Gives a result that was queued all the same the chance to arrive, so that the check below
    // does not pass merely by being early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(*waitingRan);
    EXPECT_FALSE(anyDelivered);

    // The worker takes new work at once.
    int answer = 0;
    ASSERT_TRUE(worker.request(QStringLiteral("after"), [](UtilityProcessCancellation&) { return 7; },
                               [&](int value) { answer = value; }));
    EXPECT_TRUE(waitUntil([&] { return answer == 7; }));
}
