/*
 * Checks the measuring parts of a stress run one at a time: frame gaps, the display sampler,
 * process readings, background load, music transition timing, the coverage verdict and the
 * cancellable sleep. The frame, parser and timing tests feed fixed numbers to plain objects, so
 * their results do not depend on the machine. The sampler, contention and sleep tests run against
 * the real event loop, threads and clock, and therefore wait under a deadline and compare with
 * margins. Reports are read back as JSON objects, where a missing key, a null and a zero are kept
 * apart.
 */
#include "devtools/stress/NativeDockDisplaySampler.h"
#include "devtools/stress/NativeDockFrameMetrics.h"
#include "devtools/stress/NativeDockMusicTiming.h"
#include "devtools/stress/NativeDockResourceSnapshot.h"
#include "devtools/stress/NativeDockStressContention.h"
#include "devtools/stress/NativeStressTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace pierlane {
namespace {

// In seconds, like the sample times; the stored intervals are milliseconds, so one such frame is
// recorded as about 16.67.
constexpr double frame = 1.0 / 60.0;

// An empty measurement has no interval to take a percentile from, so this pins that the report
// still yields numbers instead of nulls or missing keys.
TEST(NativeDockFrameMetricsTest, AFreshMeasurementReportsZeros)
{
    const QJsonObject report = NativeDockFrameMetrics().report();
    // Exactly these six keys, each a zero, as the report's readers find them.
    EXPECT_EQ(report.keys(), (QStringList{"displayIntervals", "intervalP50MS", "intervalP95MS", "intervalP99MS",
                                          "maximumIntervalMS", "missedDisplayOpportunities"}));
    // The compact text also fixes the key order and that a floating-point zero is written as 0.
    EXPECT_EQ(QJsonDocument(report).toJson(QJsonDocument::Compact),
              QByteArray(R"({"displayIntervals":0,"intervalP50MS":0,"intervalP95MS":0,"intervalP99MS":0,)"
                         R"("maximumIntervalMS":0,"missedDisplayOpportunities":0})"));
    // The fallback of -1 tells a missing or non-numeric value from a real zero, which a plain
    // toInt() would also return.
    EXPECT_EQ(report.value("displayIntervals").toInt(-1), 0);
    EXPECT_EQ(report.value("missedDisplayOpportunities").toInt(-1), 0);
    for (const char* key : {"intervalP50MS", "intervalP95MS", "intervalP99MS", "maximumIntervalMS"}) {
        ASSERT_TRUE(report.value(key).isDouble()) << key;
        EXPECT_EQ(report.value(key).toDouble(-1), 0) << key;
    }
}

// One gap after a first sample, against the 60 Hz frame: how many display
// opportunities it missed.
TEST(NativeDockFrameMetricsTest, GapsCountTheOpportunitiesTheySkipped)
{
    // The table fits rounding the gap to whole frames and taking one off, with no result below
    // zero: 1.49 frames round to 1 and miss 0, 1.5 round to 2 and miss 1, 10.2 round to 10 and
    // miss 9.
    struct Case {
        double frames;
        long long missed;
    };
    const Case cases[] = {{1.0, 0}, {1.49, 0}, {1.5, 1}, {2.6, 2}, {3.0, 2}, {10.2, 9}};
    for (const Case& c : cases) {
        NativeDockFrameMetrics metrics;
        metrics.sample(100.0, frame);
        metrics.sample(100.0 + c.frames * frame, frame);
        EXPECT_EQ(metrics.missed, c.missed) << c.frames << " frames";
        ASSERT_EQ(metrics.intervals.size(), 1u) << c.frames << " frames";
        // Times go in as seconds and come out as milliseconds; the tolerance absorbs the rounding
        // of subtracting two values near 100.
        EXPECT_NEAR(metrics.intervals[0], c.frames * frame * 1000.0, 1e-6);
    }
}

// A gap needs two samples, so the first one may set the previous time but must not add an
// interval, or every run would begin with a false gap.
TEST(NativeDockFrameMetricsTest, FirstSampleOnlyRemembersItsTime)
{
    NativeDockFrameMetrics metrics;
    metrics.sample(5.0, frame);
    EXPECT_TRUE(metrics.intervals.empty());
    EXPECT_EQ(metrics.previous, 5.0);
    metrics.sample(5.0167, frame);
    ASSERT_EQ(metrics.intervals.size(), 1u);
    // 5.0167 - 5.0 is 0.0167 s, stored as 16.7 ms.
    EXPECT_NEAR(metrics.intervals[0], 16.7, 1e-6);
    EXPECT_EQ(metrics.missed, 0);
}

// A sample is rejected when its time does not advance or its frame interval is not a finite
// positive number. Its time still replaces the previous one: after the sample at 9.0 the next gap
// is measured from 9.0, not from 10.0.
TEST(NativeDockFrameMetricsTest, UnusableSamplesAddNothingButBecomePrevious)
{
    struct Case {
        const char* what;
        double time;
        double interval;
    };
    const Case cases[] = {{"same time", 10.0, frame},
                          {"earlier time", 9.0, frame},
                          {"zero interval", 10.5, 0},
                          {"negative interval", 10.5, -frame},
                          {"infinite interval", 10.5, INFINITY},
                          {"interval not a number", 10.5, NAN}};
    // A new object for each case keeps one rejected sample from influencing the next.
    for (const Case& c : cases) {
        NativeDockFrameMetrics metrics;
        metrics.sample(10.0, frame);
        metrics.sample(c.time, c.interval);
        EXPECT_TRUE(metrics.intervals.empty()) << c.what;
        EXPECT_EQ(metrics.missed, 0) << c.what;
        EXPECT_EQ(metrics.previous, c.time) << c.what;
    }
}

TEST(NativeDockFrameMetricsTest, PercentilesTruncateTheirIndex)
{
    NativeDockFrameMetrics metrics;
    // Filled directly and out of order, so the report has to sort before it picks a percentile.
    metrics.intervals = {40, 10, 30, 20};
    const QJsonObject report = metrics.report();
    EXPECT_EQ(report.value("displayIntervals").toInt(), 4);
    // The index is the fraction of the last index, cut to a whole number. Sorted, the values are
    // 10, 20, 30, 40 with last index 3: 0.5 * 3 = 1.5 gives index 1, which is 20, while 0.95 * 3 =
    // 2.85 and 0.99 * 3 = 2.97 both give index 2, which is 30. The maximum is reported separately
    // and stays 40.
    EXPECT_EQ(report.value("intervalP50MS").toDouble(), 20);
    EXPECT_EQ(report.value("intervalP95MS").toDouble(), 30);
    EXPECT_EQ(report.value("intervalP99MS").toDouble(), 30);
    EXPECT_EQ(report.value("maximumIntervalMS").toDouble(), 40);
}

// Storage is capped at 20,000 intervals, which bounds the memory of a long run; the missed count
// has no such cap, so it can cover gaps the percentiles do not include.
TEST(NativeDockFrameMetricsTest, BeyondTwentyThousandIntervalsOnlyMissedOpportunitiesCount)
{
    NativeDockFrameMetrics metrics;
    double time = 0;
    metrics.sample(time, frame);
    for (int i = 0; i < 20000; ++i) {
        time += frame;
        metrics.sample(time, frame);
    }
    ASSERT_EQ(metrics.intervals.size(), 20000u);
    // The time is a running sum, so rounding errors build up over the loop; they must stay too
    // small to turn a regular frame into a missed one.
    EXPECT_EQ(metrics.missed, 0);
    // The 20,001st gap is long: not stored, but counted.
    time += 4 * frame;
    metrics.sample(time, frame);
    EXPECT_EQ(metrics.intervals.size(), 20000u);
    // A gap of four frames skips three opportunities.
    EXPECT_EQ(metrics.missed, 3);
    EXPECT_EQ(metrics.report().value("displayIntervals").toInt(), 20000);
}

TEST(NativeDockDisplaySamplerTest, ExpectedFrameFollowsTheScreenUpToSixtyHertz)
{
    struct Case {
        double rate;
        double interval;
    };
    // Rates up to 60 give their own period, 144 is held at 60, and zero, negative and not-a-number
    // rates fall back to 1/60 s, so the result is a usable positive interval in each case.
    const Case cases[] = {{60, 1.0 / 60}, {30, 1.0 / 30}, {144, 1.0 / 60}, {0, 1.0 / 60}, {-5, 1.0 / 60}, {NAN, 1.0 / 60}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NativeDockDisplaySampler::frameInterval(c.rate), c.interval) << c.rate;
}

TEST(NativeDockDisplaySamplerTest, StopOnANeverStartedSamplerClearsTheCallback)
{
    NativeDockDisplaySampler sampler;
    sampler.didTick = [] {};
    // Stopping must work without a preceding start, and must drop the callback so that whatever it
    // captured is no longer reachable through the sampler.
    sampler.stop();
    EXPECT_FALSE(sampler.didTick);
    EXPECT_FALSE(sampler.isRunning());
}

TEST(NativeDockDisplaySamplerTest, TicksSampleTheMainThreadAndKeepMetricsAfterStop)
{
    NativeDockDisplaySampler sampler;
    int ticks = 0;
    // The callback refers to the local counter, which has to outlive the sampler's last tick;
    // stop() below comes before the counter goes out of scope.
    sampler.didTick = [&ticks] { ++ticks; };
    sampler.start(nullptr);
    EXPECT_TRUE(sampler.isRunning());
    // Ticks arrive through the event loop, so the test has to pump it. Each wait is limited to 50
    // ms, which lets the 5 s deadline be checked even when no event comes.
    QDeadlineTimer deadline(5000);
    while (ticks < 6 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    sampler.stop();
    ASSERT_GE(ticks, 6);
    // The intervals are read after the stop, which also shows that stopping does not clear the
    // metrics.
    EXPECT_FALSE(sampler.isRunning());
    // Every tick after the first leaves one interval.
    EXPECT_EQ(sampler.metrics.intervals.size(), size_t(ticks - 1));
    for (double interval : sampler.metrics.intervals)
        EXPECT_GT(interval, 0);
}

TEST(NativeDockResourceSnapshotTest, ReadsTheProcessStatusInMebibytes)
{
    // VmPeak stands before VmHWM as a decoy: the peak must come from VmHWM. The kB figures are
    // divided by 1024, so 10240 gives 10 and 20480 gives 20.
    const char status[] = "Name:\tx\nVmPeak:\t  999 kB\nVmHWM:\t   20480 kB\nVmRSS:\t   10240 kB\n";
    const NativeDockResourceSnapshot::Memory memory =
        NativeDockResourceSnapshot::parseStatus(status, long(sizeof status - 1));
    EXPECT_EQ(memory.residentMB, 10.0);
    EXPECT_EQ(memory.peakResidentMB, 20.0);
    const char noResident[] = "Name:\tx\nVmSize:\t 100 kB\n";
    // Without a VmRSS line the reading is an empty optional, which callers can tell from a
    // measured zero. The length passed in leaves out the literal's terminating null character.
    EXPECT_FALSE(NativeDockResourceSnapshot::parseStatus(noResident, long(sizeof noResident - 1)).residentMB);
    // A figure no process can have is no reading; a last line without its
    // line break still counts.
    const char huge[] = "VmHWM:\t99999999999999999999999 kB\nVmRSS:\t 2048";
    // The first figure is too large for the parser and leaves only the peak empty; the line after
    // it is still read, and 2048 kB gives 2.
    const auto hugeMemory = NativeDockResourceSnapshot::parseStatus(huge, long(sizeof huge - 1));
    EXPECT_FALSE(hugeMemory.peakResidentMB);
    EXPECT_EQ(hugeMemory.residentMB, 2.0);
    const char keyOnly[] = "VmRSS:";
    // A key with nothing after it ends the text exactly where a number would start, so the parser
    // must respect the length it was given.
    EXPECT_FALSE(NativeDockResourceSnapshot::parseStatus(keyOnly, long(sizeof keyOnly - 1)).residentMB);
}

TEST(NativeDockResourceSnapshotTest, TakesThisProcessReadings)
{
    const NativeDockResourceSnapshot before;
    // Some processor time and some memory of our own.
    std::vector<char> block(32 << 20, 1);
    // Volatile keeps the compiler from removing the loop, which exists just to spend processor
    // time between the two snapshots.
    volatile unsigned sum = 0;
    for (size_t i = 0; i < block.size(); i += 64)
        sum = sum + unsigned(block[i]);
    const NativeDockResourceSnapshot after;
    EXPECT_GT(after.wall, before.wall);
    EXPECT_GE(after.cpu, before.cpu);
    ASSERT_TRUE(after.residentMB);
    // The vector wrote a 1 into all of its 32 MiB, so its pages are resident and not merely
    // reserved.
    EXPECT_GT(*after.residentMB, 32.0);
    // An empty optional compares less than any number, so a missing peak fails here too.
    EXPECT_GE(after.peakResidentMB, *after.residentMB);
    // The figure is /proc's VmRSS.
    QFile file(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const auto memory = NativeDockResourceSnapshot::parseStatus(text.constData(), long(text.size()));
    ASSERT_TRUE(memory.residentMB);
    // The file is read a little later than the snapshot, so the two figures may differ slightly; 1
    // MiB is allowed.
    EXPECT_NEAR(*memory.residentMB, *after.residentMB, 1.0);
}

TEST(NativeDockStressContentionTest, ClampsItsRunAndItsWorkers)
{
    struct Case {
        double seconds;
        int processors;
        double expectedSeconds;
        int expectedWorkers;
    };
    // The run time is held between 0.1 and 12 s. Workers are half the processors, cut to a whole
    // number and held between 1 and 2: 3 gives 1, 5 gives 2, 64 gives 2, and 0 still gives 1.
    const Case cases[] = {{0, 1, 0.1, 1},  {30, 2, 12, 1}, {10, 3, 10, 1},  {5, 4, 5, 2},
                          {-1, 64, 0.1, 2}, {12, 5, 12, 2}, {0.05, 0, 0.1, 1}};
    for (const Case& c : cases) {
        const NativeDockStressContention contention(c.seconds, c.processors);
        EXPECT_DOUBLE_EQ(contention.seconds(), c.expectedSeconds) << c.seconds << " s";
        EXPECT_EQ(contention.workers(), c.expectedWorkers) << c.processors << " processors";
        EXPECT_EQ(contention.completed(), 0);
        EXPECT_EQ(contention.checksum(), 0u);
        EXPECT_FALSE(contention.stopped());
    }
}

TEST(NativeDockStressContentionTest, ReportsItsRunWithTheChecksumAsText)
{
    const NativeDockStressContention contention(10, 4);
    const QJsonObject report = contention.report();
    EXPECT_EQ(report.size(), 6);
    EXPECT_EQ(report.value("workers").toInt(), 2);
    EXPECT_EQ(report.value("maximumSeconds").toDouble(), 10);
    EXPECT_EQ(report.value("memoryMiBPerWorker").toInt(), 16);
    EXPECT_EQ(report.value("completedWorkers").toInt(-1), 0);
    // The checksum is a 64-bit value, while a JSON number read as a double is exact only up to
    // 2^53; text keeps all its digits.
    EXPECT_EQ(report.value("checksum").toString(), "0");
    EXPECT_EQ(report.value("kind").toString(), "synthetic CPU and memory bandwidth");
}

// Polls from the calling thread until the workers are done. The final call decides the result, so
// a run that finishes just as the deadline passes still counts as finished.
bool waitUntilFinished(const NativeDockStressContention& contention, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!contention.finished() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return contention.finished();
}

TEST(NativeDockStressContentionTest, AStopRightAfterTheStartEndsEveryWorker)
{
    NativeDockStressContention contention(12, 4);
    contention.start();
    contention.stop();
    // Far below the 12 s run: each worker ends after at most one pass.
    ASSERT_TRUE(waitUntilFinished(contention, 3000));
    // Four processors give two workers, and a worker ended by stop() counts as completed like one
    // that reached its deadline.
    EXPECT_EQ(contention.completed(), 2);
    EXPECT_EQ(contention.report().value("completedWorkers").toInt(), 2);
}

// Checks the arithmetic without threads or a clock: the first argument picks the worker, the
// second the number of passes. 2,097,152 words of 8 bytes are the 16 MiB each worker reports.
TEST(NativeDockStressContentionTest, AWorkerStoppedBeforeItsFirstPassSumsItsSeed)
{
    // Worker 0 is seeded with 1: 2,097,152 words of 1.
    EXPECT_EQ(NativeDockStressContention::workerSum(0, 0), 2097152u);
    // One pass adds the generator's first 262,144 states to every eighth word.
    std::uint64_t state = 1;
    std::uint64_t expected = 2097152u;
    for (int i = 0; i < 262144; ++i) {
        // Unsigned 64-bit arithmetic wraps by definition, so this loop and the worker agree
        // however far the values overflow. The state advances before it is added, so the starting
        // 1 is not counted as a generator state.
        state = state * 6364136223846793005ULL + 1;
        expected += state;
    }
    EXPECT_EQ(NativeDockStressContention::workerSum(0, 1), expected);
}

TEST(NativeDockStressContentionTest, ARunToItsDeadlineXorsTheWorkersSums)
{
    // One processor gives one worker, so the combined checksum is that worker's sum alone and can
    // be compared with its seed sum.
    NativeDockStressContention contention(0.1, 1);
    contention.start();
    ASSERT_TRUE(waitUntilFinished(contention, 5000));
    EXPECT_EQ(contention.completed(), 1);
    // Reaching the deadline is a normal end; the flag is set just for an explicit stop.
    EXPECT_FALSE(contention.stopped());
    // A single worker's checksum is one of its sums after some passes, never
    // the untouched seed (the run lasts a tenth of a second).
    EXPECT_NE(contention.checksum(), 0u);
    EXPECT_NE(contention.checksum(), NativeDockStressContention::workerSum(0, 0));
}

TEST(NativeDockStressContentionTest, TheWorkersMemoryLeavesTheProcessWithThem)
{
    const NativeDockResourceSnapshot before;
    ASSERT_TRUE(before.residentMB);
    // Starts at the reading before the load, so the maximum is defined even if no sample is taken
    // during the run.
    double busiest = *before.residentMB;
    {
        NativeDockStressContention contention(0.4, 4);
        contention.start();
        QDeadlineTimer deadline(5000);
        while (!contention.finished() && !deadline.hasExpired()) {
            // A failed reading counts as 0 and cannot raise the maximum. The 20 ms pause gives
            // many samples within the 0.4 s run.
            busiest = std::max(busiest, NativeDockResourceSnapshot().residentMB.value_or(0));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(contention.finished());
    }
    // Two workers of 16 MiB each were resident while they ran...
    EXPECT_GT(busiest, *before.residentMB + 16);
    // ...and none of it stays once they finished.
    const NativeDockResourceSnapshot after;
    ASSERT_TRUE(after.residentMB);
    // The 4 MiB margin allows for unrelated growth of the process, yet is well below one worker's
    // 16 MiB.
    EXPECT_LT(*after.residentMB, *before.residentMB + 4);
}

TEST(NativeDockMusicTimingTest, FollowsTheTransitionFromItsFirstIntermediateValue)
{
    struct Step {
        double progress;
        double time;
    };
    // Values strictly between 0.001 and 0.999 count as intermediate, and a repeat of the last
    // value does not count again. In the first case, 0.5 at 10.02 is 20 ms after the request at
    // 10.0, its repeat is skipped, and 1.0 at 10.36 gives 360 ms. A target value seen before any
    // intermediate one sets no time.
    struct Case {
        const char* what;
        double target;
        std::vector<Step> steps;
        int intermediate;
        std::optional<double> firstMS;
        std::optional<double> targetMS;
    };
    const Case cases[] = {
        {"enter with a repeated value", 1, {{0, 10.0}, {0, 10.01}, {0.5, 10.02}, {0.5, 10.03}, {1.0, 10.36}}, 1, 20,
         360},
        {"end value alone", 1, {{1.0, 10.1}}, 0, std::nullopt, std::nullopt},
        {"edges are not intermediate", 1, {{0.001, 10.1}, {0.999, 10.2}}, 0, std::nullopt, std::nullopt},
        {"exit", 0, {{1, 10.0}, {0.7, 10.1}, {0.2, 10.2}, {0.0005, 10.3}}, 2, 100, 300},
        {"before the request and not finite", 1, {{0.5, 9.0}, {NAN, 10.1}, {INFINITY, 10.2}}, 0, std::nullopt,
         std::nullopt},
        {"the target is reached once", 1, {{0.4, 10.1}, {1.0, 10.2}, {0.6, 10.3}, {1.0, 10.4}}, 2, 100, 200},
    };
    for (const Case& c : cases) {
        NativeDockMusicTiming timing(10.0, c.target);
        for (const Step& step : c.steps)
            timing.observe(step.progress, step.time);
        const QJsonObject report = timing.report();
        EXPECT_EQ(report.size(), 3) << c.what;
        EXPECT_EQ(report.value("intermediatePhaseSamples").toInt(-1), c.intermediate) << c.what;
        // A missing key yields an undefined value, for which isNull() is false, so the checks
        // below demand an explicit null.
        const QJsonValue first = report.value("firstInterpolatedPhaseMS");
        const QJsonValue reached = report.value("targetInterpolatedPhaseMS");
        if (c.firstMS)
            EXPECT_NEAR(first.toDouble(), *c.firstMS, 1e-6) << c.what;
        else
            EXPECT_TRUE(first.isNull()) << c.what;
        if (c.targetMS)
            EXPECT_NEAR(reached.toDouble(), *c.targetMS, 1e-6) << c.what;
        else
            EXPECT_TRUE(reached.isNull()) << c.what;
    }
}

// Builds the four fields that the coverage verdict is tested on.
QJsonObject dockRow(const QString& phase, int intervals, bool live, bool exposed)
{
    return QJsonObject{{"phase", phase}, {"displayIntervals", intervals}, {"contentLive", live}, {"dockExposed", exposed}};
}

TEST(NativeDockProbeCoverageTest, DecidesWhetherTheActivePhasesWereMeasured)
{
    const QString none = "No active dock phases were measured";
    const QString hidden =
        "Active dock content was not exposed or display callbacks were absent; unlock the desktop and repeat";
    QJsonObject stringIntervals = dockRow("solid.rapidReversals", 5, true, true);
    // Replaces the number with text under the same key; the verdict must not accept it as a count.
    stringIntervals.insert("displayIntervals", "5");
    QJsonObject withoutPhase = dockRow("", 0, false, false);
    withoutPhase.remove("phase");
    struct Case {
        const char* what;
        QJsonArray rows;
        std::optional<QString> failure;
    };
    // Idle and entryExit rows do not count as active, so they neither satisfy nor spoil the
    // verdict: the unexposed idle row with 0 intervals passes beside a good timedLyrics row. An
    // active row needs intervals, live content and an exposed dock, and one bad active row fails
    // the set. An empty optional means no failure.
    const Case cases[] = {
        {"no rows", {}, none},
        {"idle and entry only", {dockRow("solid.idle", 9, true, true), dockRow("solid.entryExit", 9, true, true)}, none},
        {"a row without a phase", {withoutPhase}, none},
        {"measured", {dockRow("solid.idle", 0, false, false), dockRow("solid.timedLyrics", 300, true, true)},
         std::nullopt},
        {"no callbacks", {dockRow("solid.timedLyrics", 0, true, true)}, hidden},
        {"not exposed", {dockRow("frosted.timedLyrics", 300, true, false)}, hidden},
        {"content not live", {dockRow("solid.rapidReversals", 300, false, true)}, hidden},
        {"intervals as text", {stringIntervals}, hidden},
        {"second active row fails", {dockRow("solid.timedLyrics", 3, true, true), dockRow("solid.rapidReversals", 3, true, false)},
         hidden},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeDockProbeCoverage::failure(c.rows), c.failure) << c.what;
}

} // namespace
} // namespace pierlane

namespace pierlane {
namespace {

TEST(NativeStressTaskTest, SleepsOnTheEventLoopAndEndsAtOnceWhenCancelled)
{
    NativeStressTask task;
    int ran = 0;
    QTimer::singleShot(5, [&ran] { ++ran; });
    const double start = nativeUptime();
    task.sleep(0.05);
    // The lower bound gives the timer 5 ms of tolerance.
    EXPECT_GE(nativeUptime() - start, 0.045);
    // Work queued on the loop ran while the task slept.
    EXPECT_EQ(ran, 1);

    // A cancel during a long sleep ends it at once with Cancelled.
    QTimer::singleShot(20, [&task] { task.cancel(); });
    const double before = nativeUptime();
    // The cancel comes from a timer, so it can arrive only because sleep() keeps the event loop
    // running. The 5 s bound is loose for a slow machine but far from the requested 30 s.
    EXPECT_THROW(task.sleep(30), NativeStressTask::Cancelled);
    EXPECT_LT(nativeUptime() - before, 5.0);
    // And every later sleep, even of no time.
    EXPECT_THROW(task.sleep(0), NativeStressTask::Cancelled);
    EXPECT_TRUE(task.isCancelled());
}

} // namespace
} // namespace pierlane
