/*
 * Checks a cancellation token that keeps its first failure and runs the actions registered with
 * it, and a completion that hands one result to one waiting callback. The two meet in value(),
 * where a wait on the completion is also registered with the token, so whichever of result and
 * failure comes first ends the wait. Callbacks of a completion arrive through the event loop of
 * the context object's thread, which is why these tests spin after finishing or cancelling.
 */
#include "recorder/render/RecorderCaptionCancellation.h"
#include "recorder/render/RecorderCaptionCompletion.h"
#include "recorder/render/RecorderCaptionError.h"

#include "support/TestEnvironment.h"

#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace pierlane::captioncancellationtest {
namespace {

// An exception_ptr can be read only by rethrowing it. The pointer must not be null, since
// rethrowing a null one is undefined.
std::string textOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::exception_ptr failure(const char* text)
{
    return std::make_exception_ptr(std::runtime_error(text));
}

TEST(RecorderCaptionCancellationTest, TheFirstFailureWinsAndRunsEachActionOnce)
{
    auto token = std::make_shared<RecorderCaptionCancellation>();
    int firstRuns = 0;
    int droppedRuns = 0;
    std::string seen;
    // The returned handle keeps the action registered, so it has to stay in scope until the
    // failures have been raised.
    auto kept = token->add([&](std::exception_ptr e) {
        ++firstRuns;
        seen = textOf(e);
    });
    {
        // This handle dies at the closing brace, before any failure, and takes its action with it;
        // droppedRuns therefore stays 0.
        auto dropped = token->add([&](std::exception_ptr) { ++droppedRuns; });
    }
    EXPECT_FALSE(token->failure());
    token->cancel(failure("first"));
    token->cancel(failure("second"));
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(droppedRuns, 0);
    EXPECT_EQ(seen, "first");
    EXPECT_EQ(textOf(token->failure()), "first");
    // Registering after the failure does the work at once.
    std::string late;
    auto after = token->add([&](std::exception_ptr e) { late = textOf(e); });
    EXPECT_EQ(late, "first");
}

TEST(RecorderCaptionCancellationTest, AWatchdogFailsTheTokenWithTimedOutUnlessCancelled)
{
    auto token = std::make_shared<RecorderCaptionCancellation>();
    auto dog = token->watchdog(0.05);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(token->failure()); }, 5000));
    try {
        // Rethrowing always leaves this block by an exception, so the check below cannot be
        // skipped; another exception type would escape and fail the test.
        std::rethrow_exception(token->failure());
    } catch (const RecorderCaptionException& e) {
        EXPECT_EQ(e.error(), RecorderCaptionError::timedOut);
    }
    auto quiet = std::make_shared<RecorderCaptionCancellation>();
    auto cancelled = quiet->watchdog(0.05);
    cancelled->cancel();
    testsupport::spinFor(150);
    EXPECT_FALSE(quiet->failure());
}

TEST(RecorderCaptionCompletionTest, OnlyTheFirstResultCountsAndResumesOnTheWaitingThread)
{
    QObject context;
    auto token = std::make_shared<RecorderCaptionCancellation>();
    auto completion = RecorderCaptionCompletion<int>::make();
    std::optional<int> value;
    int resumes = 0;
    std::thread::id resumedOn;
    // The callback changes plain variables without a lock, which holds because it runs on the
    // test's own thread, as the resumedOn check confirms.
    completion->value(token, &context, [&](RecorderCaptionCompletion<int>::Result r) {
        ++resumes;
        resumedOn = std::this_thread::get_id();
        if (auto* v = std::get_if<int>(&r))
            value = *v;
    });
    // Both results are in before join() returns, while this thread runs no events. The 8 finds the
    // completion already finished, so value stays 7.
    std::thread([&] {
        completion->finish(7);
        completion->finish(8);
    }).join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return resumes > 0; }));
    // Gives a wrongly queued second resume time to arrive before the count is checked.
    testsupport::spinFor(20);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    // The wait's registration is gone: a later failure finishes nothing.
    token->cancel(failure("late"));
    testsupport::spinFor(20);
    EXPECT_EQ(resumes, 1);
}

TEST(RecorderCaptionCompletionTest, TheTokensFailureEndsTheWaitBeforeOrDuringIt)
{
    QObject context;
    // The first pass fails the token before the wait is registered, the second while it is
    // pending.
    for (const bool failFirst : {true, false}) {
        auto token = std::make_shared<RecorderCaptionCancellation>();
        auto completion = RecorderCaptionCompletion<bool>::make();
        if (failFirst)
            token->cancel(failure("failed"));
        std::string error;
        completion->value(token, &context, [&](RecorderCaptionCompletion<bool>::Result r) {
            if (auto* e = std::get_if<std::exception_ptr>(&r))
                error = textOf(*e);
        });
        if (!failFirst)
            token->cancel(failure("failed"));
        // In both passes this result comes after the failure and has to lose; if it won, error
        // would stay empty and the wait below would run out.
        completion->finish(true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !error.empty(); })) << failFirst;
        EXPECT_EQ(error, "failed");
    }
}

TEST(RecorderCaptionCompletionTest, AResultThatCameFirstIsThereAtOnce)
{
    QObject context;
    auto token = std::make_shared<RecorderCaptionCancellation>();
    auto completion = RecorderCaptionCompletion<int>::make();
    // No one is waiting yet, so the completion has to hold the 3 until value() asks for it.
    completion->finish(3);
    std::optional<int> value;
    completion->value(token, &context, [&](RecorderCaptionCompletion<int>::Result r) { value = std::get<int>(r); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return value.has_value(); }));
    EXPECT_EQ(value, 3);
}

} // namespace
} // namespace pierlane::captioncancellationtest
