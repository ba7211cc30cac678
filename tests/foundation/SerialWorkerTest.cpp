/*
 * Checks a worker that runs jobs one at a time off the main thread and hands each result to a
 * callback on the main thread. begin() starts a generation and returns its id; submit() ties a job
 * to the id given or, without one, to the current generation. A result whose generation is no
 * longer current at delivery is dropped. The tests use semaphores, sleeps and waitForDone() to fix
 * the order of events.
 */
#include "foundation/SerialWorker.h"
#include "support/TestEnvironment.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

TEST(SerialWorker, RunsJobsInOrderOffTheMainThreadAndDeliversOnIt)
{
    SerialWorker worker;
    worker.begin();
    QThread* const mainThread = QThread::currentThread();

    constexpr int count = 60;
    std::vector<int> ran;          // written only by the worker thread, one job at a time
    std::vector<int> delivered;
    std::atomic<int> offMainThread{0};
    std::atomic<int> concurrent{0};
    std::atomic<bool> overlapped{false};
    bool deliveredOnMain = true;

    for (int i = 0; i < count; ++i) {
        worker.submit(
            [&, i] {
                // fetch_add gives the count before the addition, so anything but 0 means another
                // job is still inside.
                if (concurrent.fetch_add(1) != 0)
                    overlapped = true;
                if (QThread::currentThread() != mainThread)
                    ++offMainThread;
                if (i % 7 == 0)
                    QThread::usleep(500); // let later submissions pile up behind a slow job
                ran.push_back(i);
                concurrent.fetch_sub(1);
                return i * 10;
            },
            [&](int result) {
                deliveredOnMain = deliveredOnMain && QThread::currentThread() == mainThread;
                delivered.push_back(result);
            });
    }

    // Once all 60 results are here, no job writes to ran any more, so the main thread can read it
    // without a lock.
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == count; }));
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(offMainThread.load(), count);
    EXPECT_TRUE(deliveredOnMain);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(ran[size_t(i)], i);
        EXPECT_EQ(delivered[size_t(i)], i * 10);
    }
}

TEST(SerialWorker, DropsResultsOfAStaleGeneration)
{
    SerialWorker worker;
    const QUuid first = worker.begin();
    // Holds the first job until the generation has changed; without it the result could be
    // delivered while still current.
    QSemaphore release;

    std::vector<QString> delivered;
    worker.submit(first, [&] { release.acquire(); return QStringLiteral("first"); },
                  [&](QString value) { delivered.push_back(value); });
    const QUuid second = worker.newGeneration();
    EXPECT_NE(first, second);
    EXPECT_FALSE(worker.isCurrent(first));
    worker.submit(second, [] { return QStringLiteral("second"); },
                  [&](QString value) { delivered.push_back(value); });
    release.release();

    ASSERT_TRUE(waitUntil([&] { return !delivered.empty(); }));
    // Leaves time for a stray delivery to show itself before the list is compared.
    spinFor(20);
    EXPECT_EQ(delivered, std::vector<QString>{QStringLiteral("second")});
}

TEST(SerialWorker, AResultFinishedBeforeTheGenerationChangedIsStillDroppedAtDelivery)
{
    SerialWorker worker;
    worker.begin();
    bool delivered = false;
    bool ran = false;
    worker.submit([&] { ran = true; }, [&] { delivered = true; });
    worker.waitForDone(); // the job is done and its delivery is queued
    ASSERT_TRUE(ran);
    // The new generation makes the queued delivery stale before it has run.
    worker.begin();
    spinFor(20);
    EXPECT_FALSE(delivered);

    // The current generation's void job is delivered.
    worker.submit([] {}, [&] { delivered = true; });
    EXPECT_TRUE(waitUntil([&] { return delivered; }));
}

TEST(SerialWorker, DestructionWaitsForTheRunningJobAndDropsTheRest)
{
    auto worker = std::make_unique<SerialWorker>();
    worker->begin();
    QSemaphore started;
    std::atomic<bool> firstFinished{false};
    std::atomic<bool> secondRan{false};
    bool delivered = false;

    worker->submit(
        [&] {
            started.release();
            QThread::msleep(80);
            firstFinished = true;
            return 1;
        },
        [&](int) { delivered = true; });
    worker->run([&] { secondRan = true; });

    // Without this wait the worker could be destroyed before the first job starts, and
    // firstFinished might stay false. The job's 80 ms sleep then keeps it running when reset() is
    // called.
    started.acquire();
    worker.reset();
    EXPECT_TRUE(firstFinished.load());
    EXPECT_FALSE(secondRan.load());
    spinFor(20);
    EXPECT_FALSE(delivered);
}
