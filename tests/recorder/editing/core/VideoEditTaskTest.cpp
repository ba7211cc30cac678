// A task's result comes back on the main thread, and never for a context
// the main thread deleted while the work ran or was about to hand back.

#include "recorder/editing/VideoEditTask.h"
#include "support/TestEnvironment.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

TEST(VideoEditTask, TheResultArrivesOnTheMainThread)
{
    QObject context;
    QThreadPool pool;
    std::optional<int> value;
    bool onMain = false;
    VideoEditTask::start<int>(
        &context, &pool, [](TaskCancellation&) { return 42; },
        [&](VideoEditTask::Outcome<int> outcome) {
            onMain = QThread::currentThread() == context.thread();
            if (const int* result = std::get_if<int>(&outcome))
                value = *result;
        });
    EXPECT_TRUE(waitUntil([&] { return value.has_value(); }));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(onMain);
    pool.waitForDone();
}

TEST(VideoEditTask, AContextDeletedWhileItsWorkEndsGetsNothingAndNothingHangs)
{
    // Closing the editor while a load ends: the context goes on the main
    // thread just as the worker hands the result back. Before, the worker
    // checked the context and then posted to it, which could post into a
    // deleted object and lock its freed event list.
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::atomic<int> delivered{0};
    for (int round = 0; round < 300; ++round) {
        auto* context = new QObject;
        VideoEditTask::start<int>(
            context, &pool, [](TaskCancellation&) { return 1; },
            [&](VideoEditTask::Outcome<int>) { ++delivered; });
        delete context;
    }
    EXPECT_TRUE(pool.waitForDone(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}
