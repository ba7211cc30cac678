#include "dock/model/SystemMetricsService.h"
#include "platform/AppNotifications.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/memory/MemoryHostStatistics.h"
#include "platform/memory/MemoryPowerSources.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using K = WidgetKind;

namespace {

// A service on in-memory figures, with a clock the test moves and the
// connection notices it posts.
class MetricsSamplingFixture : public ::testing::Test {
protected:
    MetricsSamplingFixture()
    {
        // The lambda reads clockSeconds at each call, so a test moves the service's time by adding
        // to the member, without setting the clock again.
        service.clock = [this] { return clockSeconds; };
        QObject::connect(&notifications, &AppNotifications::posted, &service,
                         [this](const QString& name, const QVariant& object, const QVariantMap&) {
                             // Notices with other names are ignored, so events holds connection
                             // changes alone, in the order they were posted.
                             if (name == NotificationName::batteryChargeConnectionChanged)
                                 events.push_back(object.value<BatteryChargeEvent>());
                         });
    }

    // Waits until no storage query is left and its result has come back.
    void settleStorageQueries()
    {
        // The order matters: waiting first makes sure the finished query has queued its result,
        // and processEvents then delivers it on this thread. The other way round, the result could
        // still be pending when the test goes on.
        service.waitForStorageQueries();
        QCoreApplication::processEvents();
    }

    // The service is built from the three members above it, so they must stay declared before it.
    // Members are destroyed in reverse order, so they also outlive it.
    AppNotifications notifications;
    std::shared_ptr<MemoryHostStatistics> host = std::make_shared<MemoryHostStatistics>();
    std::shared_ptr<MemoryPowerSources> power = std::make_shared<MemoryPowerSources>();
    SystemMetricsService service{notifications, host, power};
    double clockSeconds = 1000;
    std::vector<BatteryChargeEvent> events;
};

// An absent percent stands for a machine without an internal battery, and an absent connected for
// an adapter state that is not known. Both differ from having no reading at all, which the tests
// pass as std::nullopt.
PowerSourceReading batteryReading(std::optional<double> percent, bool charging, std::optional<bool> connected)
{
    PowerSourceReading reading;
    reading.percent = percent;
    reading.charging = charging;
    reading.connected = connected;
    return reading;
}

} // namespace

TEST_F(MetricsSamplingFixture, TheFirstProcessorSampleIsOnlyABaseline)
{
    // Ticks are given as busy, then total, both running counts. From (100, 1000) to (150, 1200)
    // the busy share is 50 of 200 ticks, hence the 25 % expected below.
    host->setProcessorTicks(ProcessorTicks{100, 1000});
    service.start({K::cpu});
    EXPECT_EQ(service.cpu(), std::nullopt);
    EXPECT_TRUE(service.history().isEmpty());
    EXPECT_EQ(host->processorReads(), 1);

    host->setProcessorTicks(ProcessorTicks{150, 1200});
    service.sample();
    ASSERT_TRUE(service.cpu());
    EXPECT_DOUBLE_EQ(*service.cpu(), 25.0);
    EXPECT_EQ(service.history(), (QList<double>{25.0}));
}

// Each case publishes 50 %, feeds one reading that must publish nothing, then a third whose load
// reveals which baseline the service kept.
TEST_F(MetricsSamplingFixture, ProcessorSamplesThatPublishNothing)
{
    struct Case {
        const char* name;
        std::optional<ProcessorTicks> next;
        std::optional<ProcessorTicks> after; // a third reading, against the kept baseline
        std::optional<double> expectedAfter;
    };
    // Baseline (100, 1000), then a published 50 % from (200, 1200).
    const std::vector<Case> cases{
        // No ticks passed: nothing published, the baseline moves to the same.
        {"no time passed", ProcessorTicks{200, 1200}, ProcessorTicks{230, 1300}, 30.0},
        // Busy went backwards: nothing published, but the baseline moves.
        {"busy backwards", ProcessorTicks{150, 1300}, ProcessorTicks{200, 1400}, 50.0},
        // Unreadable: nothing published and the baseline stays at (200, 1200).
        {"unreadable", std::nullopt, ProcessorTicks{300, 1400}, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one service. Without this stop, a start with the same kinds would
        // restart nothing and the case would be measured against the baseline left by the one
        // before.
        service.stop();
        host->setProcessorTicks(ProcessorTicks{100, 1000});
        service.start({K::cpu});
        host->setProcessorTicks(ProcessorTicks{200, 1200});
        service.sample();
        ASSERT_EQ(service.cpu(), 50.0);
        // Taken afresh in each case, so the check below does not depend on what earlier cases left
        // in the history.
        const qsizetype historyBefore = service.history().size();

        host->setProcessorTicks(c.next);
        service.sample();
        EXPECT_EQ(service.cpu(), 50.0);
        EXPECT_EQ(service.history().size(), historyBefore);

        host->setProcessorTicks(c.after);
        service.sample();
        ASSERT_TRUE(service.cpu());
        // The expected load tells the baselines apart. After "busy backwards" the step from (150,
        // 1300) to (200, 1400) gives 50 of 100 ticks, while an unmoved baseline of (200, 1200)
        // would give 0 %. After "unreadable" the step from (200, 1200) to (300, 1400) gives 100 of
        // 200.
        EXPECT_DOUBLE_EQ(*service.cpu(), *c.expectedAfter);
    }
}

// Pass i adds i busy ticks to 100 total ticks, so it publishes i percent and each history entry
// names the pass it came from.
TEST_F(MetricsSamplingFixture, HistoryKeepsTheLastThirtyValues)
{
    quint64 busy = 0;
    quint64 total = 0;
    host->setProcessorTicks(ProcessorTicks{busy, total});
    // This start reads (0, 0) as the baseline and adds nothing to the history, so the 31 passes
    // yield 31 values, one more than is kept.
    service.start({K::cpu});
    for (int i = 1; i <= 31; ++i) {
        busy += quint64(i);
        total += 100;
        host->setProcessorTicks(ProcessorTicks{busy, total});
        service.sample();
    }
    ASSERT_EQ(service.history().size(), 30); // the last 30 values
    EXPECT_DOUBLE_EQ(service.history().first(), 2.0); // the first value (1 %) dropped
    EXPECT_DOUBLE_EQ(service.history().last(), 31.0);
}

// Usage is given as used, then total, so 256 of 1024 is 25 %. The rows run in order on one
// service: the two that keep the last value rely on the 100 left by the capped row, so moving rows
// changes what they prove. The last row shows that zero in use is a real figure and not a missing
// one.
TEST_F(MetricsSamplingFixture, MemoryIsAShareOfPhysicalMemory)
{
    struct Case {
        const char* name;
        std::optional<MemoryUsage> usage;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"a quarter", MemoryUsage{256, 1024}, 25.0},
        {"all of it", MemoryUsage{1024, 1024}, 100.0},
        {"more than all is capped", MemoryUsage{2048, 1024}, 100.0},
        {"unreadable keeps the last value", std::nullopt, 100.0},
        {"no total keeps the last value", MemoryUsage{5, 0}, 100.0},
        {"none in use", MemoryUsage{0, 1024}, 0.0},
    };
    service.start({K::memory});
    EXPECT_EQ(service.memory(), std::nullopt); // nothing set yet
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->setMemoryUsage(c.usage);
        service.sample();
        EXPECT_EQ(service.memory(), c.expected);
    }
    EXPECT_EQ(service.cpu(), std::nullopt); // the processor is not wanted
    // Processor reads are counted as well, because an absent load alone could also mean that a
    // single baseline had been taken.
    EXPECT_EQ(host->processorReads(), 0);
}

// The counters prove that an unwanted figure is not even read, which its published value could not
// show.
TEST_F(MetricsSamplingFixture, OnlyTheShownFiguresAreSampled)
{
    host->setProcessorTicks(ProcessorTicks{1, 10});
    host->setMemoryUsage(MemoryUsage{1, 2});
    power->setReading(batteryReading(50, false, false));
    service.start({K::storage, K::clock});
    // The volume is not read on the calling thread, so its counter can be trusted to have settled
    // after this call and not before.
    settleStorageQueries();
    EXPECT_EQ(host->processorReads(), 0);
    EXPECT_EQ(host->memoryReads(), 0);
    EXPECT_EQ(power->reads(), 0);
    EXPECT_EQ(host->volumeReads(), 1);

    service.start({K::cpu, K::memory});
    // The changed set of kinds restarts the service, and start itself takes one reading of each
    // wanted figure. Storage is no longer wanted, so its count stays at 1.
    EXPECT_EQ(host->processorReads(), 1);
    EXPECT_EQ(host->memoryReads(), 1);
    EXPECT_EQ(power->reads(), 0);
    EXPECT_EQ(host->volumeReads(), 1);
}

// Capacity is given as total, then free bytes, and published in units of 10^9 bytes: 500 total
// less 120 free leaves 380 used. The clock starts at 1000, and the age of the last query is
// measured from there.
TEST_F(MetricsSamplingFixture, StorageIsQueriedAtOnceThenAtMostOncePerMinute)
{
    host->setHomeVolumeCapacity(VolumeCapacity{500'000'000'000ull, 120'000'000'000ull});
    service.start({K::storage});
    EXPECT_EQ(service.interval(), 60);
    // The first result arrives asynchronously, so the test has to run the wait before it can
    // dereference the figures.
    ASSERT_TRUE(waitUntil([&] { return service.storageTotal().has_value(); }));
    EXPECT_DOUBLE_EQ(*service.storageTotal(), 500.0);
    ASSERT_TRUE(service.storageUsed());
    EXPECT_DOUBLE_EQ(*service.storageUsed(), 380.0);
    EXPECT_FALSE(service.storageQueryRunning());

    // Restarts and passes within the minute query nothing.
    clockSeconds += 30;
    // Adding memory changes the demand and so forces a real restart. The time of the last query
    // must survive it, or each change of the shown widgets would query the disk again.
    service.start({K::storage, K::memory});
    service.sample();
    settleStorageQueries();
    EXPECT_EQ(host->volumeReads(), 1);

    // Exactly a minute later is not yet more than a minute.
    clockSeconds += 30;
    service.sample();
    settleStorageQueries();
    EXPECT_EQ(host->volumeReads(), 1);

    host->setHomeVolumeCapacity(VolumeCapacity{500'000'000'000ull, 100'000'000'000ull});
    // The clock now stands at 1060.5, so 60.5 seconds have passed and the strict comparison with a
    // minute holds at last.
    clockSeconds += 0.5;
    service.sample();
    // 500 total less the new 100 free gives 400. Waiting for the value itself, not just for any
    // value, is needed because 380 is still published until the second result arrives.
    ASSERT_TRUE(waitUntil([&] { return service.storageUsed() == 400.0; }));
    EXPECT_EQ(host->volumeReads(), 2);
}

TEST_F(MetricsSamplingFixture, AFailedStorageQueryKeepsTheLastFigures)
{
    host->setHomeVolumeCapacity(VolumeCapacity{2'000'000'000ull, 500'000'000ull});
    service.start({K::storage});
    ASSERT_TRUE(waitUntil([&] { return service.storageUsed().has_value(); }));

    host->setHomeVolumeCapacity(std::nullopt);
    // Past the one-minute limit, so the next pass really queries.
    clockSeconds += 61;
    service.sample();
    settleStorageQueries();
    // The second read shows that the query ran and failed. Without this check, the unchanged
    // figures could just as well come from a query that was never made.
    EXPECT_EQ(host->volumeReads(), 2);
    EXPECT_EQ(service.storageTotal(), 2.0);
    EXPECT_EQ(service.storageUsed(), 1.5);
}

// A stop does not cancel the query, as the one volume read shows, but its result must not be
// published once storage is unwanted.
TEST_F(MetricsSamplingFixture, AStorageResultAfterAStopIsDropped)
{
    host->setHomeVolumeCapacity(VolumeCapacity{2'000'000'000ull, 500'000'000ull});
    service.start({K::storage});
    service.stop(); // before the result can come back to the main thread
    // Lets the late result reach the main thread, so that the empty figures below mean it was
    // refused and not merely that it had yet to arrive.
    settleStorageQueries();
    EXPECT_EQ(host->volumeReads(), 1);
    EXPECT_EQ(service.storageTotal(), std::nullopt);
    EXPECT_EQ(service.storageUsed(), std::nullopt);
}

// Rows run in order on one service, since "no information" must keep the 42 and the charging state
// of the row before. A reading without a usable percent is different: it clears the battery and
// also forces charging to false, although the reading itself says true.
TEST_F(MetricsSamplingFixture, BatteryReadings)
{
    struct Case {
        const char* name;
        std::optional<PowerSourceReading> reading;
        std::optional<double> battery;
        bool charging;
    };
    const std::vector<Case> cases{
        {"charging", batteryReading(42, true, true), 42.0, true},
        {"no information keeps the last values", std::nullopt, 42.0, true},
        {"discharging", batteryReading(41.5, false, false), 41.5, false},
        {"above 100 reads 100", batteryReading(130, true, true), 100.0, true},
        {"below 0 reads 0", batteryReading(-4, false, false), 0.0, false},
        {"not a number is no battery", batteryReading(std::nan(""), true, true), std::nullopt, false},
        {"no internal battery", batteryReading(std::nullopt, true, true), std::nullopt, false},
    };
    service.start({K::battery});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power->setReading(c.reading);
        // Called directly, so the conversion of a reading is checked without relying on a change
        // notice.
        service.sampleBattery();
        EXPECT_EQ(service.battery(), c.battery);
        EXPECT_EQ(service.charging(), c.charging);
    }
}

// The battery is driven by change notices, not by the timer. An event is posted when a known
// adapter state differs from the last known one, and the first reading after a start merely sets
// that state.
TEST_F(MetricsSamplingFixture, PowerChangesPostConnectionEvents)
{
    power->setReading(batteryReading(80, false, false));
    service.start({K::battery});
    EXPECT_FALSE(service.hasTimer());
    EXPECT_TRUE(service.isWatchingPower());
    EXPECT_EQ(service.battery(), 80.0);
    EXPECT_TRUE(events.empty()); // the first reading is a baseline

    struct Step {
        const char* name;
        PowerSourceReading reading;
        // The list is cumulative, so a step that must post nothing repeats the list of the step
        // before. The unknown state leaves the last known state at connected, which is why
        // unplugging after it still posts one disconnected.
        std::vector<BatteryChargeEvent> expected; // all events so far
    };
    using E = BatteryChargeEvent;
    const std::vector<Step> steps{
        {"plugged in", batteryReading(80, true, true), {E::connected}},
        {"the same state again", batteryReading(81, true, true), {E::connected}},
        {"an unknown state changes nothing", batteryReading(82, true, std::nullopt), {E::connected}},
        {"unplugged", batteryReading(82, false, false), {E::connected, E::disconnected}},
        {"charge falls without a change of adapter", batteryReading(70, false, false), {E::connected, E::disconnected}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        power->setReading(step.reading);
        power->notifyChanged();
        EXPECT_EQ(events, step.expected);
    }
    EXPECT_EQ(service.battery(), 70.0);
    EXPECT_EQ(service.batteryConnection().connected, false);

    // After a restart the first reading is a baseline again, even when it
    // differs from the state before the stop.
    service.stop();
    EXPECT_FALSE(power->watching());
    // Differs from the published state on purpose: if the stopped service took this reading,
    // charging would turn true.
    power->setReading(batteryReading(70, true, true));
    power->notifyChanged(); // not watched any more: nothing arrives
    service.sampleBattery(); // a late notice finds the battery unwanted
    EXPECT_EQ(service.charging(), false);
    service.start({K::battery, K::cpu});
    EXPECT_EQ(service.charging(), true);
    // The state went from disconnected before the stop to connected now, yet nothing is posted,
    // because start took the reading as its new baseline.
    EXPECT_EQ(events.size(), 2u);
    power->setReading(batteryReading(70, false, false));
    power->notifyChanged();
    // Posted against the new baseline of connected. With the old one, disconnected, this notice
    // would have changed nothing.
    EXPECT_EQ(events.back(), BatteryChargeEvent::disconnected);
    EXPECT_EQ(events.size(), 3u);
}

// When the power sources cannot be watched, start still takes its one reading, so the battery
// shows a figure instead of staying empty.
TEST_F(MetricsSamplingFixture, WithoutAChangeNoticeTheBatteryIsReadOnce)
{
    power->setCanWatch(false);
    power->setReading(batteryReading(60, false, false));
    service.start({K::battery});
    EXPECT_FALSE(service.isWatchingPower());
    EXPECT_EQ(service.battery(), 60.0);
    EXPECT_EQ(power->reads(), 1);
}

// The tolerance is a quarter of the interval, for example 0.75 for 3 seconds and 3.75 for 15. An
// interval of 0 means that no timer runs, as with the battery, which does not need one, or the
// clock, which is no metric. Storage stays at 60 in either power mode.
TEST_F(MetricsSamplingFixture, TheTimerFollowsTheFastestFigureAndLowPowerMode)
{
    struct Case {
        QSet<WidgetKind> kinds;
        bool lowPower;
        double interval;
        double tolerance;
        bool timer;
    };
    const std::vector<Case> cases{
        {{K::cpu}, false, 3, 0.75, true},
        {{K::cpu, K::memory, K::storage, K::battery}, true, 6, 1.5, true},
        {{K::memory}, false, 8, 2, true},
        {{K::memory, K::storage}, true, 15, 3.75, true},
        {{K::storage}, false, 60, 15, true},
        {{K::storage}, true, 60, 15, true},
        {{K::battery}, false, 0, 0, false},
        {{K::clock}, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        // The power sources answer when no other answer is set.
        power->setLowPowerMode(c.lowPower);
        service.start(c.kinds);
        EXPECT_EQ(service.interval(), c.interval);
        EXPECT_DOUBLE_EQ(service.timerTolerance(), c.tolerance);
        EXPECT_EQ(service.hasTimer(), c.timer);
        service.stop();
        EXPECT_FALSE(service.hasTimer());
    }
}

TEST_F(MetricsSamplingFixture, AnUnchangedDemandRestartsNothing)
{
    host->setProcessorTicks(ProcessorTicks{0, 100});
    service.start({K::cpu});
    host->setProcessorTicks(ProcessorTicks{10, 200});
    // Music is not a metric, so the demand is unchanged and the baseline (0, 100) stays. The next
    // pass then gives 10 of 100 ticks. Had this call taken (10, 200) as a new baseline, no ticks
    // would have passed and no load would be published.
    service.start({K::cpu, K::music});
    EXPECT_EQ(host->processorReads(), 1); // no new sample, baseline kept
    service.sample();
    EXPECT_EQ(service.cpu(), 10.0);

    // A switch of Low Power Mode restarts with a fresh baseline.
    power->setLowPowerMode(true);
    host->setProcessorTicks(ProcessorTicks{50, 300});
    // The kinds are the same, but the interval goes from 3 to 6, and that alone is enough to
    // restart.
    service.start({K::cpu});
    EXPECT_EQ(service.interval(), 6);
    host->setProcessorTicks(ProcessorTicks{50, 400});
    service.sample();
    // Measured from the fresh baseline (50, 300), 0 of 100 ticks were busy. The earlier baseline
    // (10, 200) would have given 40 of 200, or 20 %.
    EXPECT_EQ(service.cpu(), 0.0);
}

TEST_F(MetricsSamplingFixture, StoppingKeepsThePublishedValues)
{
    host->setProcessorTicks(ProcessorTicks{0, 100});
    host->setMemoryUsage(MemoryUsage{1, 4});
    power->setReading(batteryReading(55, true, true));
    service.start({K::cpu, K::memory, K::battery});
    host->setProcessorTicks(ProcessorTicks{20, 200});
    service.sample();
    // An empty set of kinds acts as a stop: timer and power watch end, while the last figures and
    // the history stay readable.
    service.start({});
    EXPECT_FALSE(service.isRunning());
    EXPECT_FALSE(service.hasTimer());
    EXPECT_FALSE(service.isWatchingPower());
    EXPECT_EQ(service.cpu(), 20.0);
    EXPECT_EQ(service.history(), (QList<double>{20.0}));
    EXPECT_EQ(service.memory(), 25.0);
    EXPECT_EQ(service.battery(), 55.0);
    EXPECT_TRUE(service.charging());

    // A timer pass that arrives after the stop finds nothing wanted.
    host->setProcessorTicks(ProcessorTicks{100, 300});
    service.sample();
    EXPECT_EQ(service.cpu(), 20.0);
}

// The numbers after "cpu" are, in order, user, nice, system, idle, iowait, irq, softirq, steal,
// guest and guest_nice. In "half busy" the busy ticks go from 200 to 300 and the total from 1000
// to 1200, which gives 100 of 200. Idle and iowait together count as not busy.
TEST(SystemMetricsProcFiles, TwoSamplesOfTheProcessorFileGiveTheLoad)
{
    struct Case {
        const char* name;
        QByteArray first;
        QByteArray second;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"half busy", "cpu  100 0 100 800 0 0 0 0 0 0\n", "cpu  150 0 150 900 0 0 0 0 0 0\n", 50.0},
        {"waiting for the disk is idle", "cpu  0 0 0 0 0 0 0 0 0 0\n", "cpu  10 0 0 10 80 0 0 0 0 0\n", 10.0},
        {"interrupts and steal are busy", "cpu  0 0 0 0 0 0 0 0 0 0\n", "cpu  0 0 0 50 0 10 10 30 0 0\n", 50.0},
        {"a short first line sets no baseline", "cpu  1 1 1\n", "cpu  2 2 2 100\n", std::nullopt},
        {"an unreadable second sample", "cpu  1 1 1 1\n", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString statPath = root.filePath(QStringLiteral("stat"));
        // The file is closed when the lambda returns, which flushes the text before the service
        // reads it. The ASSERT needs a function returning void, and on failure it leaves the
        // lambda only, not the test.
        const auto writeStat = [&](const QByteArray& text) {
            QFile file(statPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        AppNotifications notifications;
        SystemMetricsService service(notifications, std::make_shared<ProcHostStatistics>(root.path(), root.path()));
        // The first text must be on disk before start, which reads it as the baseline. A short
        // line is no baseline, so the second text becomes the first usable reading and no load
        // results.
        writeStat(c.first);
        service.start({K::cpu});
        writeStat(c.second);
        service.sample();
        EXPECT_EQ(service.cpu(), c.expected);
        service.stop();
    }
}

// MemFree is present but is not used in place of the absent MemAvailable. Once that field appears,
// 1000 less 400 available gives 600 used, or 60 %.
TEST(SystemMetricsProcFiles, AnAbsentMemoryFieldLeavesTheFigureAbsent)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QFile file(root.filePath(QStringLiteral("meminfo")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MemTotal: 1000 kB\nMemFree: 200 kB\n");
    // Closing flushes the text, so the service does not read an empty or partial file.
    file.close();
    AppNotifications notifications;
    SystemMetricsService service(notifications, std::make_shared<ProcHostStatistics>(root.path(), root.path()));
    service.start({K::memory});
    EXPECT_EQ(service.memory(), std::nullopt);

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("MemTotal: 1000 kB\nMemFree: 200 kB\nMemAvailable: 400 kB\n");
    file.close();
    service.sample();
    EXPECT_EQ(service.memory(), 60.0);
    service.stop();
}

TEST_F(MetricsSamplingFixture, TheStorageQueriesThreadOutlastsTheMinuteBetweenTwoQueries)
{
    // A resting dock with a storage face queries once a minute: the idle
    // thread waits past that, so no thread is started for each query.
    host->setHomeVolumeCapacity(VolumeCapacity{500'000'000'000ull, 120'000'000'000ull});
    service.start({K::storage});
    ASSERT_TRUE(waitUntil([&] { return service.storageTotal().has_value(); }));
    // The expiry is in milliseconds and must exceed the 60-second storage interval; a value of
    // exactly 60000 would already fail.
    EXPECT_GT(service.storageThreadExpiry(), 60000);
}
