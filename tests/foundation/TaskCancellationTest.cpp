/*
 * Checks a cancellation token that runs its handlers once, at the first cancel(), or at once when
 * they are registered after it. onCancel() returns a registration that keeps the handler in place:
 * it can be moved, and destroying or overwriting it removes the handler.
 */
#include "foundation/TaskCancellation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace pierlane;

namespace {

TEST(TaskCancellation, RunsEachRegisteredHandlerOnceAndStaysCancelled)
{
    TaskCancellation token;
    int first = 0;
    int second = 0;
    auto a = token.onCancel([&] { ++first; });
    auto b = token.onCancel([&] { ++second; });
    EXPECT_FALSE(token.isCancelled());
    token.cancel();
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(TaskCancellation, AHandlerRegisteredAfterTheCancelRunsAtOnce)
{
    TaskCancellation token;
    token.cancel();
    int runs = 0;
    auto registration = token.onCancel([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(TaskCancellation, ARemovedHandlerDoesNotRun)
{
    TaskCancellation token;
    int runs = 0;
    {
        auto registration = token.onCancel([&] { ++runs; });
    }
    // Adds 10 instead of 1, so a wrong total tells which handler ran.
    auto moved = token.onCancel([&] { runs += 10; });
    TaskCancellation::Registration kept = std::move(moved);
    kept = {};
    token.cancel();
    EXPECT_EQ(runs, 0);
}

TEST(TaskCancellation, AHandlerMayCancelTheSameTokenAgain)
{
    TaskCancellation token;
    int runs = 0;
    auto registration = token.onCancel([&] {
        ++runs;
        // Called from inside the outer cancel(), so it must neither wait for that call to end nor
        // run the handler again.
        token.cancel();
    });
    token.cancel();
    EXPECT_EQ(runs, 1);
}

// The work's captures die right after it removes its handler: the removal
// waits for a run another thread has begun.
TEST(TaskCancellation, RemovingWaitsForARunningHandler)
{
    TaskCancellation token;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    auto registration = token.onCancel([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    auto cancelling = std::async(std::launch::async, [&] { token.cancel(); });
    // The handler must have begun before it is removed; removed earlier, it would not run and
    // finished would stay false.
    while (!started)
        std::this_thread::yield();
    registration = {};
    EXPECT_TRUE(finished);
    cancelling.get();
}

} // namespace
