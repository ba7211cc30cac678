// The retried browser check on a clock the test turns: when it checks, how
// long it waits, and what a deadline or a cancellation makes of an answer.
#include "music/BrowserMusicRetry.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pierlane;

namespace {

// One run of verify() on a clock that moves only when a check takes time or
// a wait sleeps.
struct RetryRun {
    // The answer of the check with this index (0 first).
    std::function<BrowserMusicCheck(size_t)> answer = [](size_t) { return BrowserMusicCheck::pending; };
    // How long each check takes.
    double checkDuration = 0;
    // The wait with this index fails instead of sleeping.
    std::optional<size_t> failingWait;
    // The caller cancels once this many checks have started.
    std::optional<size_t> cancelAfterChecks;

    // In seconds from 0, so a timeout given to run() is also the clock reading at which the
    // deadline falls.
    double clock = 0;
    // The clock reading at the start of each check; the number of entries also serves as the count
    // for cancelling.
    std::vector<double> checks;
    // The length of each wait that succeeded. A failing wait is not entered, so the size is the
    // index of the next wait.
    std::vector<double> waits;

    // Drives one retry with the settings above. The clock and the records are not reset, so each
    // run needs its own object.
    BrowserMusicCheck run(double timeout)
    {
        return BrowserMusicRetry::verify(
            [this] {
                // Recorded before the answer is asked for, so that size() - 1 is the index of this
                // check and a cancellation tied to it already holds when the check returns.
                checks.push_back(clock);
                const BrowserMusicCheck result = answer(checks.size() - 1);
                // The time passes before verify() gets the answer, so an answer can be ready and
                // still arrive after the deadline.
                clock += checkDuration;
                return result;
            },
            [this](double seconds) {
                // An unset optional equals no index, so by default no wait fails.
                if (failingWait == waits.size())
                    return false;
                waits.push_back(seconds);
                clock += seconds;
                return true;
            },
            [this] { return clock; }, timeout,
            [this] { return cancelAfterChecks && checks.size() >= *cancelAfterChecks; });
    }
};

// The fatal size check leaves only this helper, which keeps the loop from reading past the shorter
// list. The tolerance is needed because sums such as 0.18 + 0.35 are not exact in binary.
void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected, const char* what,
                 const char* name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name << ": " << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << name << ": " << what << " " << i;
}

// Stays pending before the deciding index and gives the same decision from there on, so with index
// 2 the third check is the first to decide.
BrowserMusicCheck answerFrom(size_t index, size_t decidingIndex, BrowserMusicCheck decision)
{
    return index >= decidingIndex ? decision : BrowserMusicCheck::pending;
}

} // namespace

TEST(BrowserMusicRetry, ChecksWithBackOffUntilAnAnswerOrTheDeadline)
{
    struct Case {
        const char* name;
        RetryRun setup;
        double timeout;
        BrowserMusicCheck expected;
        std::vector<double> checks;
        std::vector<double> waits;
    };
    RetryRun alwaysPending;
    RetryRun thirdAccepts;
    thirdAccepts.answer = [](size_t i) { return answerFrom(i, 2, BrowserMusicCheck::accepted); };
    RetryRun firstRejects;
    firstRejects.answer = [](size_t) { return BrowserMusicCheck::rejected; };
    RetryRun permission;
    permission.answer = [](size_t i) { return answerFrom(i, 1, BrowserMusicCheck::permissionRequired); };
    RetryRun slowAcceptsLate;
    // Checks of one second start at 0, 1.18 and 2.53. The third ends at 3.53, past the deadline of
    // 3.0, so its acceptance no longer counts and the outcome is pending.
    slowAcceptsLate.checkDuration = 1.0;
    slowAcceptsLate.answer = [](size_t i) { return answerFrom(i, 2, BrowserMusicCheck::accepted); };
    // The copy keeps the one-second checks; only the answer is replaced. The second check ends at
    // 2.18, in time.
    RetryRun slowAcceptsInTime = slowAcceptsLate;
    slowAcceptsInTime.answer = [](size_t i) { return answerFrom(i, 1, BrowserMusicCheck::accepted); };

    // The waits grow from 0.18 over 0.35 and 0.65 to 1.0. With 3 seconds the fifth check starts at
    // 2.18, so the next wait is cut to the 0.82 left and no check follows at the deadline. With 10
    // seconds the limit is six checks, and there is no wait after the last. With no time at all,
    // not even one check runs.
    const Case cases[] = {
        {"pending every time, 3 seconds", alwaysPending, 3.0, BrowserMusicCheck::pending,
         {0, 0.18, 0.53, 1.18, 2.18}, {0.18, 0.35, 0.65, 1.0, 0.82}},
        {"pending every time, 10 seconds: six checks", alwaysPending, 10.0, BrowserMusicCheck::pending,
         {0, 0.18, 0.53, 1.18, 2.18, 3.18}, {0.18, 0.35, 0.65, 1.0, 1.0}},
        {"accepted at the third check", thirdAccepts, 3.0, BrowserMusicCheck::accepted, {0, 0.18, 0.53},
         {0.18, 0.35}},
        {"rejected at once", firstRejects, 3.0, BrowserMusicCheck::rejected, {0}, {}},
        {"permission required at the second check", permission, 3.0, BrowserMusicCheck::permissionRequired,
         {0, 0.18}, {0.18}},
        {"accepted only after the deadline", slowAcceptsLate, 3.0, BrowserMusicCheck::pending, {0, 1.18, 2.53},
         {0.18, 0.35}},
        {"a slow check that answers in time", slowAcceptsInTime, 3.0, BrowserMusicCheck::accepted, {0, 1.18},
         {0.18}},
        {"no time at all", alwaysPending, 0.0, BrowserMusicCheck::pending, {}, {}},
    };
    for (const Case& c : cases) {
        // A copy, because the run moves its clock and fills its records while the case is const.
        RetryRun run = c.setup;
        EXPECT_EQ(run.run(c.timeout), c.expected) << c.name;
        expectTimes(run.checks, c.checks, "checks", c.name);
        expectTimes(run.waits, c.waits, "waits", c.name);
    }
}

// Running out of time leaves the question pending, while a cancellation or a failed wait settles
// it as rejected, even if the check itself had accepted.
TEST(BrowserMusicRetry, ACancelledRetryRejects)
{
    struct Case {
        const char* name;
        std::optional<size_t> failingWait;
        std::optional<size_t> cancelAfterChecks;
        BrowserMusicCheck answer;
        size_t checks;
    };
    // A count of 0 is met before any check has started. Failing wait 1 means that the first wait
    // succeeds and the second fails, hence two checks. The third check starts at 0.53, so the
    // deadline plays no part in the last case.
    const Case cases[] = {
        {"cancelled before the first check", std::nullopt, 0, BrowserMusicCheck::accepted, 0},
        {"cancelled while the check runs: its answer is dropped", std::nullopt, 1, BrowserMusicCheck::accepted, 1},
        {"a wait fails", 1, std::nullopt, BrowserMusicCheck::pending, 2},
        {"cancelled during a later check", std::nullopt, 3, BrowserMusicCheck::pending, 3},
    };
    for (const Case& c : cases) {
        RetryRun run;
        run.answer = [&c](size_t) { return c.answer; };
        run.failingWait = c.failingWait;
        run.cancelAfterChecks = c.cancelAfterChecks;
        EXPECT_EQ(run.run(3.0), BrowserMusicCheck::rejected) << c.name;
        EXPECT_EQ(run.checks.size(), c.checks) << c.name;
    }
}
