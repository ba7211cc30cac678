/*
 * Checks the processor, memory and volume figures read for the host. The two parsers are tested on
 * literal text, then the object is pointed at a temporary folder holding its own stat and meminfo,
 * and last it is compared with the running Linux system. A figure that cannot be had is nullopt,
 * never a zero that could be taken for a measurement.
 */
#include "platform/linux/ProcHostStatistics.h"

#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// A failed ASSERT ends only this helper, not the test that called it; the test is still marked as
// failed.
void writeProcFixture(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

// A second, separate reading of /proc/meminfo, so that the parser under test is not compared with
// itself. Gives nullopt if the file cannot be opened, the key is absent or its value is not a
// number.
std::optional<quint64> independentMeminfoKilobytes(const QByteArray& key)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The colon is part of the match, so a longer key that begins with the same letters is not
        // taken.
        if (!line.startsWith(key + ':'))
            continue;
        // For "MemTotal:    16000 kB" the rest after the colon becomes "16000 kB", then the parts
        // "16000" and "kB", and the first is converted.
        const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const quint64 value = parts.value(0).toULongLong(&ok);
        return ok ? std::optional<quint64>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

TEST(ProcHostStatistics, ReadsTheAggregateProcessorLine)
{
    struct Case {
        const char* name;
        QByteArray stat;
        std::optional<ProcessorTicks> expected;
    };
    // Busy time is user, nice, system, irq, softirq and steal; the total adds idle and iowait. In
    // the first case that is 171 busy and 171 + 400 + 50 = 621 in total. The guest counters are
    // left out because the kernel already includes them in user and nice. With only four counters,
    // "5 1 4 90" gives 10 busy of 100, and fewer than four give nothing.
    const std::vector<Case> cases{
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"all ten counters", "cpu  100 20 30 400 50 6 7 8 90 10\ncpu0 1 2 3 4 5 6 7 8 9 10\n",
         ProcessorTicks{100 + 20 + 30 + 6 + 7 + 8, 100 + 20 + 30 + 6 + 7 + 8 + 400 + 50}},
        {"iowait is idle time", "cpu  0 0 0 100 900 0 0 0 0 0\n", ProcessorTicks{0, 1000}},
        {"guest time is not counted twice", "cpu  10 0 0 10 0 0 0 0 500 500\n", ProcessorTicks{10, 20}},
        {"an old kernel's four counters", "cpu 5 1 4 90\n", ProcessorTicks{10, 100}},
        {"tab after the name", "cpu\t5 1 4 90\n", ProcessorTicks{10, 100}},
        {"the aggregate line after others", "intr 1 2 3\ncpu  1 1 1 1\n", ProcessorTicks{3, 4}},
        {"three counters are too few", "cpu  1 2 3\n", std::nullopt},
        {"only single processors", "cpu0 1 2 3 4 5\ncpu1 1 2 3 4 5\n", std::nullopt},
        {"not numbers", "cpu  a b c d\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcHostStatistics::parseProcessorTicks(c.stat), c.expected);
    }
}

TEST(ProcHostStatistics, MemoryInUseIsTotalLessAvailable)
{
    struct Case {
        const char* name;
        QByteArray meminfo;
        std::optional<MemoryUsage> expected;
    };
    // Used is MemTotal less MemAvailable, in bytes: 16000 - 6000 = 10000 kB, times 1024. If more
    // is available than the total, used stays at 0 instead of wrapping round below zero. The
    // largest 64-bit number of kilobytes cannot be multiplied by 1024 without overflowing, so it
    // gives no figure.
    const std::vector<Case> cases{
        {"ordinary", "MemTotal:       16000 kB\nMemFree:         1000 kB\nMemAvailable:    6000 kB\n",
         MemoryUsage{10000 * 1024ull, 16000 * 1024ull}},
        {"free memory is not what counts", "MemTotal: 100 kB\nMemFree: 90 kB\nMemAvailable: 25 kB\n",
         MemoryUsage{75 * 1024ull, 100 * 1024ull}},
        {"available above total", "MemTotal: 100 kB\nMemAvailable: 150 kB\n", MemoryUsage{0, 100 * 1024ull}},
        {"no available figure", "MemTotal: 100 kB\nMemFree: 50 kB\n", std::nullopt},
        {"no total", "MemFree: 50 kB\nMemAvailable: 50 kB\n", std::nullopt},
        {"zero total", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
        {"too large for bytes", "MemTotal: 18446744073709551615 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"a longer key is not the key", "MemTotalX: 100 kB\nMemAvailable: 5 kB\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcHostStatistics::parseMemoryUsage(c.meminfo), c.expected);
    }
}

TEST(ProcHostStatistics, ReadsTheFilesUnderItsRoot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ProcHostStatistics host(root.path(), root.path());
    // Nothing written yet: every figure is absent.
    EXPECT_EQ(host.processorTicks(), std::nullopt);
    EXPECT_EQ(host.memoryUsage(), std::nullopt);

    // The files appear only after the object was built and had already failed to read them, so a
    // failure must not be remembered.
    writeProcFixture(root.filePath(QStringLiteral("stat")), "cpu  10 0 10 70 10 0 0 0 0 0\n");
    writeProcFixture(root.filePath(QStringLiteral("meminfo")), "MemTotal: 2000 kB\nMemAvailable: 500 kB\n");
    // Busy is 10 + 0 + 10 = 20; with 70 idle and 10 iowait the total is 100.
    EXPECT_EQ(host.processorTicks(), (ProcessorTicks{20, 100}));
    EXPECT_EQ(host.memoryUsage(), (MemoryUsage{1500 * 1024ull, 2000 * 1024ull}));
}

TEST(ProcHostStatistics, TheSystemsMemoryAgreesWithMeminfo)
{
    ProcHostStatistics host;
    const std::optional<quint64> totalKilobytes = independentMeminfoKilobytes("MemTotal");
    const std::optional<quint64> availableKilobytes = independentMeminfoKilobytes("MemAvailable");
    ASSERT_TRUE(totalKilobytes && availableKilobytes);
    const std::optional<MemoryUsage> usage = host.memoryUsage();
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->total, *totalKilobytes * 1024);
    // Memory moves between the two reads; a hundredth of the total is far
    // more than it moves meanwhile and far less than any wrong formula.
    const double expectedUsed = double(*totalKilobytes - *availableKilobytes) * 1024;
    EXPECT_NEAR(double(usage->used), expectedUsed, double(usage->total) / 100);
    EXPECT_LT(usage->used, usage->total);

    const std::optional<ProcessorTicks> ticks = host.processorTicks();
    ASSERT_TRUE(ticks);
    // Strictly greater: a running system is expected to have spent some time idle since it
    // started.
    EXPECT_GT(ticks->total, ticks->busy);
}

TEST(ProcHostStatistics, TheHomeVolumeAgreesWithTheStorageInfo)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProcHostStatistics host(QStringLiteral("/proc"), home.path());
    const std::optional<VolumeCapacity> capacity = host.homeVolumeCapacity();
    ASSERT_TRUE(capacity);
    const QStorageInfo storage(home.path());
    // Only the total is compared exactly, since free space can change between the two readings.
    EXPECT_EQ(capacity->total, quint64(storage.bytesTotal()));
    EXPECT_LE(capacity->available, capacity->total);

    // A home folder that does not exist gives no figure, rather than that of the volume its
    // existing parent lies on.
    const ProcHostStatistics missing(QStringLiteral("/proc"), home.filePath(QStringLiteral("absent/folder")));
    EXPECT_EQ(missing.homeVolumeCapacity(), std::nullopt);
}
