/*
 * Checks when a refresh may start, using invented times instead of a real clock, so nothing waits.
 * `begin` either accepts and records the attempt or refuses and changes nothing; `succeeded` and
 * `failed` then decide how long unforced calls are held back. A forced call skips the freshness
 * and back-off waits but not the five-second floor after the last attempt. A budget is a plain
 * value, so tests copy and compare it whole.
 */
#include "widgets/live/RefreshBudget.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

const QDateTime kBudgetEpoch(QDate(2026, 9, 26), QTime(10, 0), QTimeZone::utc());

// The cast cuts to whole milliseconds instead of rounding up, so 4.999 stays under the five-second
// floor. Negative seconds give a time before the epoch.
QDateTime budgetAt(double seconds)
{
    return kBudgetEpoch.addMSecs(static_cast<qint64>(seconds * 1000));
}

} // namespace

TEST(RefreshBudgetTest, ANewBudgetAcceptsTheFirstBeginAndRecordsIt)
{
    for (bool force : {false, true}) {
        RefreshBudget budget = RefreshBudget::weather();
        EXPECT_TRUE(budget.begin(budgetAt(0), force));
        EXPECT_EQ(budget.lastAttempt, budgetAt(0));
        EXPECT_FALSE(budget.lastSuccess);
        EXPECT_EQ(budget.failures, 0);
        EXPECT_FALSE(budget.retryAfter);
    }
}

TEST(RefreshBudgetTest, TheFiveSecondFloorHoldsForForcedAndUnforcedCalls)
{
    struct Case {
        double second;
        bool force;
        bool accepted;
    };
    // The attempt they follow is at 0. The floor is inclusive, so exactly 5 passes, while a repeat
    // at the same moment is refused even when forced.
    const std::vector<Case> cases{
        {4.999, false, false}, {4.999, true, false}, {0, true, false},
        {5, true, true},       {5, false, true},     {-1, true, false}, // a clock set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second << (c.force ? " forced" : ""));
        RefreshBudget budget = RefreshBudget::weather();
        ASSERT_TRUE(budget.begin(budgetAt(0), false));
        const RefreshBudget before = budget;
        EXPECT_EQ(budget.begin(budgetAt(c.second), c.force), c.accepted);
        if (c.accepted)
            EXPECT_EQ(budget.lastAttempt, budgetAt(c.second));
        else
            EXPECT_EQ(budget, before) << "a refused call changes nothing";
    }
}

TEST(RefreshBudgetTest, BackOffDoublesUpToTheMaximumForBothOwners)
{
    struct Case {
        RefreshBudget budget;
        std::vector<double> delays; // after the 1st, 2nd ... failure in a row
    };
    // The first delay is the owner's base and each further one doubles. Weather's fourth would be
    // 960 and is held at 900; the other, starting at 60, reaches that cap one failure later.
    const std::vector<Case> cases{
        {RefreshBudget::weather(), {120, 240, 480, 900, 900, 900, 900, 900, 900, 900}},
        {RefreshBudget::gitHub(), {60, 120, 240, 480, 900, 900, 900, 900, 900, 900}},
    };
    for (const Case& c : cases) {
        RefreshBudget budget = c.budget;
        double now = 0;
        for (size_t n = 0; n < c.delays.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "base " << budget.retryBase << " failure " << n + 1);
            ASSERT_TRUE(budget.begin(budgetAt(now), true));
            // The attempt takes ten seconds and the back-off counts from its end: begun at 0 and
            // failed at 10, weather may retry at 130, where the next round begins.
            now += 10;
            budget.failed(budgetAt(now));
            EXPECT_EQ(budget.failures, std::min<int>(static_cast<int>(n) + 1, RefreshBudget::maximumFailures));
            EXPECT_EQ(budget.retryAfter, budgetAt(now + c.delays[n]));
            now += c.delays[n];
        }
        // Ten failures in a row leave the count at its maximum of 8.
        EXPECT_EQ(budget.failures, 8);
    }
}

TEST(RefreshBudgetTest, AnUnforcedRefreshWaitsOutTheBackOffWhileAForcedOneDoesNot)
{
    RefreshBudget budget = RefreshBudget::weather();
    // Three failures in a row, the last ending at T = 1000.
    for (double start : {0.0, 200.0, 600.0}) {
        // Each start lies past the previous back-off: failing at 10 allows 130, and failing at 210
        // allows 210 + 240 = 450. The third failure, at 1000, then holds until 1480.
        ASSERT_TRUE(budget.begin(budgetAt(start), false));
        budget.failed(budgetAt(start == 600.0 ? 1000.0 : start + 10));
    }
    ASSERT_EQ(budget.failures, 3);
    EXPECT_FALSE(budget.begin(budgetAt(1000 + 479.9), false));
    EXPECT_TRUE(budget.begin(budgetAt(1000 + 480), false));

    RefreshBudget forced = RefreshBudget::weather();
    ASSERT_TRUE(forced.begin(budgetAt(0), false));
    forced.failed(budgetAt(1));
    EXPECT_TRUE(forced.begin(budgetAt(10), true));
    EXPECT_EQ(forced.retryAfter, budgetAt(121)) << "a forced begin leaves the back-off";
    EXPECT_EQ(forced.failures, 1);
    forced.succeeded(budgetAt(11));
    EXPECT_FALSE(forced.retryAfter);
    EXPECT_EQ(forced.failures, 0);
}

TEST(RefreshBudgetTest, ASuccessStaysFreshForTheFreshnessButAForcedRefreshPassesAfterTheFloor)
{
    struct Case {
        double second;
        bool force;
        bool accepted;
    };
    // Attempt at 0, success at 3.
    const std::vector<Case> cases{
        {4, true, false},        {5, true, true},          {1802.9, false, false},
        {1803, false, true},     {900, false, false},      {900, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second << (c.force ? " forced" : ""));
        RefreshBudget budget = RefreshBudget::weather();
        ASSERT_TRUE(budget.begin(budgetAt(0), false));
        budget.succeeded(budgetAt(3));
        EXPECT_EQ(budget.lastAttempt, budgetAt(0)) << "success keeps the attempt";
        EXPECT_EQ(budget.begin(budgetAt(c.second), c.force), c.accepted);
    }
}

TEST(RefreshBudgetTest, ResetForgetsEverythingButTheNumbers)
{
    RefreshBudget budget = RefreshBudget::gitHub();
    ASSERT_TRUE(budget.begin(budgetAt(0), false));
    budget.succeeded(budgetAt(1));
    // Forced, because the success at 1 is still fresh. A success and a failure together leave
    // every kind of state for the reset to clear.
    ASSERT_TRUE(budget.begin(budgetAt(6), true));
    budget.failed(budgetAt(7));
    budget.reset();
    EXPECT_EQ(budget, RefreshBudget::gitHub());
    // Two seconds after the last attempt and within the back-off, this passes only because both
    // were forgotten.
    EXPECT_TRUE(budget.begin(budgetAt(8), false));
}

TEST(RefreshBudgetTest, AClockSetBackRefusesUntilItPassesTheLastAttemptByTheFloor)
{
    RefreshBudget budget = RefreshBudget::weather();
    ASSERT_TRUE(budget.begin(budgetAt(1000), false));
    // Refused calls do not move the last attempt, so one budget serves the whole loop and the
    // limit stays at 1000 + 5.
    for (double second : {0.0, 500.0, 999.0, 1004.9})
        EXPECT_FALSE(budget.begin(budgetAt(second), true)) << second;
    EXPECT_TRUE(budget.begin(budgetAt(1005), true));
}
