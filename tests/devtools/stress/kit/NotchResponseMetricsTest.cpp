/*
 * Checks how the moments of one notch transition become a report in milliseconds, using made-up
 * times in seconds so that neither a clock nor a window is involved. A timing starts from the
 * request's time, the size at that moment and the target size, then takes in sizes through observe
 * and ticks through display. The metrics' record files each timing under its ending and keeps the
 * delays since the request, and report gives the counts with a five-field summary for each kind of
 * delay. A separate check decides from a probe's rows whether the active phases were measured at
 * all.
 */
#include "devtools/stress/NativeNotchResponseMetrics.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace pierlane {
namespace {

// The target is larger in both directions, so growing is progress and shrinking is a change away
// from it.
const QSizeF resting(200, 32);
const QSizeF open(434, 230);

// Checks one summary in full: the sample count, the three percentiles, the maximum and no further
// key. An expected nullopt means that the key must be present with a null value, not left out. A
// missing key ends this helper alone, and the calling test goes on.
void expectSummary(const QJsonObject& summary, int samples, std::optional<double> p50, std::optional<double> p95,
                   std::optional<double> p99, std::optional<double> maximum, const char* what)
{
    EXPECT_EQ(summary.size(), 5) << what;
    // The default of -1 keeps a missing or non-numeric count from passing as a true zero.
    EXPECT_EQ(summary.value("samples").toInt(-1), samples) << what;
    const std::pair<const char*, std::optional<double>> values[] = {
        {"p50MS", p50}, {"p95MS", p95}, {"p99MS", p99}, {"maximumMS", maximum}};
    for (const auto& [key, expected] : values) {
        const QJsonValue value = summary.value(key);
        ASSERT_TRUE(summary.contains(key)) << what << " " << key;
        if (expected)
            EXPECT_NEAR(value.toDouble(), *expected, 1e-6) << what << " " << key;
        else
            EXPECT_TRUE(value.isNull()) << what << " " << key;
    }
}

TEST(NativeNotchResponseMetricsTest, DistributionKeepsFiniteValuesAndTakesNearestRanks)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        int samples;
        std::optional<double> p50, p95, p99, maximum;
    };
    // Filled from 100 down to 1, so the right ranks come out only if the values are put in order
    // first.
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(i);
    // Values that are not finite or are below zero are dropped before ranking, so the mixed case
    // keeps 1, 2 and 3 of its five. The nearest rank is the share times the count, rounded up: for
    // four values p50 takes the second, 20, and p95 takes 3.8 rounded up, the fourth, 40. Negative
    // zero stays because it is not less than zero.
    const Case cases[] = {
        {"mixed", {3, NAN, -1, 1, 2}, 3, 2, 3, 3, 3},
        {"empty", {}, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"only unusable", {NAN, -INFINITY, INFINITY, -0.5}, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"one", {7.5}, 1, 7.5, 7.5, 7.5, 7.5},
        {"negative zero kept", {-0.0, 4}, 2, 0, 4, 4, 4},
        {"one to a hundred", hundred, 100, 50, 95, 99, 100},
        {"four", {10, 20, 30, 40}, 4, 20, 40, 40, 40},
    };
    for (const Case& c : cases)
        expectSummary(NativeNotchResponseMetrics::distribution(c.values), c.samples, c.p50, c.p95, c.p99, c.maximum,
                      c.what);
}

TEST(NativeNotchTransitionTimingTest, ObservationsFollowTheFirstChangeAndProgress)
{
    NativeNotchTransitionTiming timing(10.0, resting, open);
    timing.observe(resting, 10.01);                      // no change yet
    EXPECT_FALSE(timing.firstChangedFrame);
    timing.observe(QSizeF(190, 30), 10.02);              // changed, but away from the target
    EXPECT_EQ(timing.firstChangedFrame, 10.02);
    EXPECT_FALSE(timing.firstTargetProgress);
    timing.observe(QSizeF(250, 60), 10.03);
    EXPECT_EQ(timing.firstTargetProgress, 10.03);
    timing.observe(QSizeF(NAN, 60), 10.04);              // ignored
    timing.observe(QSizeF(-1, 60), 10.05);               // ignored
    timing.observe(QSizeF(300, 90), 9.0);                // before the request: ignored
    // One check for the three calls above: a size that is not a number, a negative one and a time
    // before the request must each leave the last good size alone.
    EXPECT_EQ(timing.latest, QSizeF(250, 60));
    // Setting the completion closes the timing to further sizes, even to one that matches the
    // target exactly.
    timing.completed = 10.4;
    timing.observe(QSizeF(434, 230), 10.5);              // after completion: ignored
    EXPECT_EQ(timing.latest, QSizeF(250, 60));
}

TEST(NativeNotchTransitionTimingTest, DisplayTicksBeforeAndAfterTheChange)
{
    NativeNotchTransitionTiming timing(10.0, resting, open);
    // Half a second before the request, so this tick belongs to an earlier moment and is not
    // taken.
    timing.display(9.5);
    EXPECT_FALSE(timing.firstDisplayCallback);
    timing.display(10.005);
    EXPECT_EQ(timing.firstDisplayCallback, 10.005);
    // The first tick is recorded at once, but nothing has changed size yet, so it cannot count as
    // the tick after the change.
    EXPECT_FALSE(timing.firstDisplayAfterChange);
    timing.observe(QSizeF(220, 40), 10.02);
    // Unlike observe, display still fills an empty moment once the timing is complete. Here the
    // change comes at 10.02 and the next tick at 10.04, after completion at 10.03. The first
    // callback stays at 10.005.
    timing.completed = 10.03;
    // A tick after completion still counts for what is absent.
    timing.display(10.04);
    EXPECT_EQ(timing.firstDisplayCallback, 10.005);
    EXPECT_EQ(timing.firstDisplayAfterChange, 10.04);
}

TEST(NativeNotchResponseMetricsTest, RecordsEachEndingOfATransition)
{
    struct Case {
        const char* what;
        QSizeF latest;
        std::optional<double> completed;
        bool interrupted;
        int completedCount, interruptedCount, timedOut, withoutTarget;
    };
    // A completion time decides first, so a transition overtaken after completing still counts as
    // completed. Without one, the flag separates interrupted from timed out. The target counts as
    // reached up to and including 0.5 points away: a height of 229.5 passes against 230, while
    // 229.4 is counted both as completed and as without its target.
    const Case cases[] = {
        {"completed on target", open, 10.4, false, 1, 0, 0, 0},
        {"completed 0.5 points away", QSizeF(434, 229.5), 10.4, false, 1, 0, 0, 0},
        {"completed 0.6 points away", QSizeF(434, 229.4), 10.4, false, 1, 0, 0, 1},
        {"overtaken before completing", QSizeF(300, 100), std::nullopt, true, 0, 1, 0, 0},
        {"held without completing", QSizeF(300, 100), std::nullopt, false, 0, 0, 1, 0},
        {"completed, then overtaken", open, 10.4, true, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        NativeNotchTransitionTiming timing(10.0, resting, open);
        // The fields are set directly instead of through observe, so each row fixes exactly the
        // ending it names.
        timing.latest = c.latest;
        timing.completed = c.completed;
        NativeNotchResponseMetrics metrics;
        metrics.record(timing, c.interrupted);
        const QJsonObject report = metrics.report();
        // Five counts and five summaries.
        EXPECT_EQ(report.size(), 10) << c.what;
        EXPECT_EQ(report.value("requests").toInt(), 1) << c.what;
        EXPECT_EQ(report.value("completed").toInt(-1), c.completedCount) << c.what;
        EXPECT_EQ(report.value("interrupted").toInt(-1), c.interruptedCount) << c.what;
        EXPECT_EQ(report.value("timedOut").toInt(-1), c.timedOut) << c.what;
        EXPECT_EQ(report.value("completionWithoutTarget").toInt(-1), c.withoutTarget) << c.what;
        // The delay is kept whenever there is a completion time, also for the row that ended off
        // its target.
        EXPECT_EQ(report.value("completion").toObject().value("samples").toInt(-1), c.completed ? 1 : 0) << c.what;
    }
}

TEST(NativeNotchResponseMetricsTest, KeepsTheMillisecondsOfEachMoment)
{
    NativeNotchTransitionTiming timing(10.0, resting, open);
    // This tick comes before the change at 10.016, so it gives the 4 ms of the first callback
    // only. The tick at 10.020 gives the 20 ms of the first one after the change.
    timing.display(10.004);
    timing.observe(QSizeF(210, 40), 10.016);
    timing.display(10.020);
    timing.completed = 10.380;
    // Starts and ends at the same size and sees no tick, so its other moments stay unset. They add
    // no sample, which is why the four summaries below still count one.
    NativeNotchTransitionTiming unchanged(11.0, resting, resting);
    unchanged.completed = 11.001;
    NativeNotchResponseMetrics metrics;
    metrics.record(timing, false);
    metrics.record(unchanged, false);
    const QJsonObject report = metrics.report();
    expectSummary(report.value("firstChangedFrame").toObject(), 1, 16, 16, 16, 16, "changed");
    expectSummary(report.value("firstTargetProgress").toObject(), 1, 16, 16, 16, 16, "progress");
    expectSummary(report.value("firstDisplayCallback").toObject(), 1, 4, 4, 4, 4, "display");
    expectSummary(report.value("firstDisplayAfterChange").toObject(), 1, 20, 20, 20, 20, "after change");
    // The unchanged transition adds only its completion.
    EXPECT_EQ(report.value("completion").toObject().value("samples").toInt(), 2);
    ASSERT_EQ(metrics.completion.size(), 2u);
    // The delays stand in the order of recording: 10.380 - 10.0 is 380 ms, then 11.001 - 11.0 is 1
    // ms. The small tolerance is needed because such decimals are not exact in binary.
    EXPECT_NEAR(metrics.completion[0], 380, 1e-6);
    EXPECT_NEAR(metrics.completion[1], 1, 1e-6);
}

TEST(NativeNotchResponseMetricsTest, AllInterruptedDirectionHasNoCompletion)
{
    NativeNotchResponseMetrics metrics;
    for (int i = 0; i < 3; ++i)
        metrics.record(NativeNotchTransitionTiming(10.0 + i, resting, open), true);
    const QJsonObject report = metrics.report();
    EXPECT_EQ(report.value("requests").toInt(), 3);
    EXPECT_EQ(report.value("interrupted").toInt(), 3);
    EXPECT_EQ(report.value("completed").toInt(-1), 0);
    // With no sample the summary holds nulls, so a direction that was interrupted every time
    // cannot be read as one that completed in 0 ms.
    expectSummary(report.value("completion").toObject(), 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  "completion");
}

QJsonObject notchRow(const QString& phase, int intervals, bool exposed)
{
    return QJsonObject{{"phase", phase}, {"displayIntervals", intervals}, {"windowExposed", exposed}};
}

TEST(NativeNotchProbeCoverageTest, DecidesWhetherTheActivePhasesWereMeasured)
{
    const QString none = "No active notch phases were measured";
    const QString hidden =
        "Active notch content was not exposed or display callbacks were absent; unlock the desktop and repeat";
    struct Case {
        const char* what;
        QJsonArray rows;
        std::optional<QString> failure;
    };
    // An empty result means the active phases were measured. The open-close and reversal phases
    // count as active behind a prefix, but playbackStartStop only when it stands alone. The last
    // row is neither exposed nor ticking and still gets the first message, because rows that are
    // not active are not judged for exposure. An active row fails if it lacks either exposure or
    // ticks.
    const Case cases[] = {
        {"idle only",
         {notchRow("idleBefore", 9, true), notchRow("uncontended.idleAfter", 9, true), notchRow("compactPlayback", 9, true)},
         none},
        {"nothing", {}, none},
        {"measured",
         {notchRow("uncontended.normalOpenClose", 70, true), notchRow("contention.rapidReversals", 70, true),
          notchRow("playbackStartStop", 70, true)},
         std::nullopt},
        {"not exposed", {notchRow("uncontended.normalOpenClose", 70, false)}, hidden},
        {"no ticks", {notchRow("playbackStartStop", 0, true)}, hidden},
        {"playback phase prefixed is not active", {notchRow("x.playbackStartStop", 0, false)}, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeNotchProbeCoverage::failure(c.rows), c.failure) << c.what;
}

} // namespace
} // namespace pierlane
