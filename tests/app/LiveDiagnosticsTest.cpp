// The live figures' health check: the report's shape, a run over in-memory
// sources, and the real program against this machine's /proc and volume.

#include "app/LiveDiagnostics.h"

#include "PermissionReportRun.h"

#include "dock/model/SystemMetricsService.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/memory/MemoryHostStatistics.h"
#include "platform/memory/MemoryPowerSources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cmath>

namespace pierlane {
namespace {

// In alphabetical order, which is how QJsonObject writes its keys. The tests compare this list in
// order, so a new key belongs at its sorted place.
const QStringList kDiagnosticsKeys = {
    QStringLiteral("artworkAvailable"), QStringLiteral("batteryAvailable"), QStringLiteral("cpuAvailable"),
    QStringLiteral("cpuPercent"),       QStringLiteral("mediaStatus"),      QStringLiteral("mediaTitleAvailable"),
    QStringLiteral("memoryAvailable"),  QStringLiteral("memoryPercent"),    QStringLiteral("storageAvailable"),
};

// The keys of a compact JSON object line in the order they were written.
QStringList keysInWrittenOrder(const QByteArray& line)
{
    QStringList keys;
    // Works on the raw text because a parsed object no longer tells the written order. A key must
    // directly follow a brace or comma, which holds for compact JSON only. Quotes inside a value
    // are escaped, so a backslash stands before them and text in the media status cannot pass for
    // a key.
    static const QRegularExpression key(QStringLiteral(R"re([{,]"([A-Za-z]+)":)re"));
    for (const QRegularExpressionMatch& match : key.globalMatch(QString::fromUtf8(line)))
        keys.append(match.captured(1));
    return keys;
}

// One set of readings with the two percentages the line must show for it; -1 stands for a figure
// that was not read.
struct DiagnosticsLineCase {
    const char* name;
    LiveDiagnostics::Readings readings;
    double cpuPercent;
    double memoryPercent;
};

TEST(LiveDiagnosticsTest, theLineHasTheNineKeysSortedAndAbsentFiguresReadMinusOne)
{
    LiveDiagnostics::Readings everything;
    // 12.5 and 61.25 are exact in binary, so they come back from the JSON text unchanged and can
    // be compared for equality.
    everything.cpu = 12.5;
    everything.memory = 61.25;
    everything.battery = 80;
    everything.storageUsed = 120.5;
    // Quotes, a line break and letters beyond ASCII must all be escaped or encoded so that the
    // parsed status equals this one. A raw line break would split the report into two lines.
    everything.mediaStatus = QStringLiteral("Playing \"Song\"\nnext line · ünïcode");
    everything.mediaTitleAvailable = true;
    everything.artworkAvailable = true;
    // Zero must not be taken for absent: the line has to say available with 0, not unavailable
    // with -1. Battery and storage stay unset here, so their flags must be false.
    LiveDiagnostics::Readings zeros;
    zeros.cpu = 0;
    zeros.memory = 0;
    zeros.mediaStatus = QStringLiteral("Nothing playing");
    const DiagnosticsLineCase cases[] = {
        {"nothing read", {}, -1, -1},
        {"everything read", everything, 12.5, 61.25},
        {"zero is a reading", zeros, 0, 0},
    };
    for (const DiagnosticsLineCase& item : cases) {
        SCOPED_TRACE(item.name);
        const std::optional<QByteArray> line = LiveDiagnostics::line(item.readings);
        ASSERT_TRUE(line.has_value());
        EXPECT_TRUE(line->endsWith('\n'));
        EXPECT_EQ(line->count('\n'), 1) << "one line, even with a line break in the status";
        EXPECT_FALSE(line->contains(": ")) << "compact";
        EXPECT_EQ(keysInWrittenOrder(*line), kDiagnosticsKeys);

        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(*line, &error).object();
        // Text that does not parse gives an empty object, whose missing values read as false and 0
        // and could satisfy some of the checks below, so the parse is settled first.
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(object.value(QStringLiteral("cpuAvailable")).toBool(), item.readings.cpu.has_value());
        EXPECT_EQ(object.value(QStringLiteral("cpuPercent")).toDouble(), item.cpuPercent);
        EXPECT_EQ(object.value(QStringLiteral("memoryAvailable")).toBool(), item.readings.memory.has_value());
        EXPECT_EQ(object.value(QStringLiteral("memoryPercent")).toDouble(), item.memoryPercent);
        EXPECT_EQ(object.value(QStringLiteral("batteryAvailable")).toBool(), item.readings.battery.has_value());
        EXPECT_EQ(object.value(QStringLiteral("storageAvailable")).toBool(), item.readings.storageUsed.has_value());
        EXPECT_EQ(object.value(QStringLiteral("mediaStatus")).toString(), item.readings.mediaStatus);
        EXPECT_EQ(object.value(QStringLiteral("mediaTitleAvailable")).toBool(), item.readings.mediaTitleAvailable);
        EXPECT_EQ(object.value(QStringLiteral("artworkAvailable")).toBool(), item.readings.artworkAvailable);
    }
}

TEST(LiveDiagnosticsTest, anEmptyTitleCountsAsATitleAndArtworkIsAnImage)
{
    AppNotifications notifications;
    SystemMetricsService metrics(notifications);
    NowPlayingService nowPlaying;
    EXPECT_FALSE(LiveDiagnostics::read(metrics, nowPlaying).mediaTitleAvailable);

    PlayingItem untitled;
    nowPlaying.setItem(untitled);
    EXPECT_FALSE(LiveDiagnostics::read(metrics, nowPlaying).mediaTitleAvailable) << "an item without a title";

    PlayingItem blank;
    // Assigning even a null QString makes the title present. What counts is whether the item has a
    // title, not whether the title has any text.
    blank.title = QString();
    nowPlaying.setItem(blank);
    EXPECT_TRUE(LiveDiagnostics::read(metrics, nowPlaying).mediaTitleAvailable) << "an empty title is present";

    EXPECT_FALSE(LiveDiagnostics::read(metrics, nowPlaying).artworkAvailable);
    // The size is arbitrary, as long as the image is not null. A new QImage has uninitialised
    // pixels, hence the fill.
    QImage artwork(4, 4, QImage::Format_ARGB32);
    artwork.fill(Qt::red);
    nowPlaying.setArtwork(artwork);
    EXPECT_TRUE(LiveDiagnostics::read(metrics, nowPlaying).artworkAvailable);
}

// In-memory sources and captured output for one run. The sources are shared pointers, so a test
// can set their readings before the run and ask them about their state after it.
struct DiagnosticsRunFixture {
    std::shared_ptr<MemoryHostStatistics> host = std::make_shared<MemoryHostStatistics>();
    std::shared_ptr<MemoryPowerSources> power = std::make_shared<MemoryPowerSources>();
    QByteArray written;
    QByteArray complaint;
    bool writeSucceeds = true;

    // The callbacks hold a pointer to this fixture, so it must outlive the run and must not be
    // copied or moved in between.
    LiveDiagnostics::Run how()
    {
        LiveDiagnostics::Run run;
        // Without a wait the run ends before a second processor sample, so the processor figure
        // stays absent.
        run.wait = std::chrono::milliseconds(0);
        run.write = [this](const QByteArray& line) {
            // The line is recorded even when the write is then reported as failed.
            written += line;
            return writeSucceeds;
        };
        run.complain = [this](const QByteArray& sentence) { complaint += sentence; };
        return run;
    }
};

TEST(LiveDiagnosticsTest, aRunReportsWhatWasPublishedAndStopsBothServices)
{
    DiagnosticsRunFixture fixture;
    // 256 used of 1024 is the 25 percent expected below.
    fixture.host->setMemoryUsage(MemoryUsage{256, 1024});
    fixture.host->setProcessorTicks(ProcessorTicks{100, 400});
    fixture.power->setReading(PowerSourceReading{55.0, false, false});
    AppNotifications notifications;
    SystemMetricsService metrics(notifications, fixture.host, fixture.power);
    NowPlayingService nowPlaying;

    EXPECT_EQ(LiveDiagnostics::run(metrics, nowPlaying, fixture.how()), 0);

    const QJsonObject object = QJsonDocument::fromJson(fixture.written).object();
    EXPECT_TRUE(object.value(QStringLiteral("memoryAvailable")).toBool());
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("memoryPercent")).toDouble(), 25.0);
    // The first processor sample only sets the baseline.
    EXPECT_FALSE(object.value(QStringLiteral("cpuAvailable")).toBool());
    EXPECT_EQ(object.value(QStringLiteral("cpuPercent")).toDouble(), -1);
    EXPECT_TRUE(object.value(QStringLiteral("batteryAvailable")).toBool());
    // The status is asked for after the run, so this also needs the service to keep the same
    // status once it has stopped.
    EXPECT_EQ(object.value(QStringLiteral("mediaStatus")).toString(), nowPlaying.status());
    EXPECT_TRUE(fixture.complaint.isEmpty());
    // The test never stops the services itself, so these checks show that the run leaves nothing
    // running, the watch on the power source included.
    EXPECT_FALSE(metrics.isRunning());
    EXPECT_FALSE(fixture.power->watching());
    EXPECT_FALSE(nowPlaying.isRunning());
}

TEST(LiveDiagnosticsTest, aLineThatCouldNotBeWrittenIsAFailureOnStandardError)
{
    DiagnosticsRunFixture fixture;
    fixture.writeSucceeds = false;
    AppNotifications notifications;
    SystemMetricsService metrics(notifications, fixture.host, fixture.power);
    NowPlayingService nowPlaying;

    // Any code but zero will do; the test does not fix which one.
    EXPECT_NE(LiveDiagnostics::run(metrics, nowPlaying, fixture.how()), 0);
    EXPECT_TRUE(fixture.complaint.contains("could not be written")) << fixture.complaint.constData();
    // The failure path must stop the service just as the successful one does.
    EXPECT_FALSE(metrics.isRunning());
}

// Used memory in percent as /proc/meminfo says it now.
std::optional<double> meminfoUsedPercent()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    double total = 0;
    // Zero available memory is a possible reading, so -1 marks a missing line. For the total, zero
    // itself can serve as that mark.
    double available = -1;
    // Files in /proc report a size of zero, so everything is read at once instead of looping until
    // the file says it is at its end.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Collapses the padding, so that a line such as "MemTotal:   16000 kB" gives the name,
        // 16000 and the unit as separate fields.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "MemTotal:")
            total = fields[1].toDouble();
        else if (fields[0] == "MemAvailable:")
            available = fields[1].toDouble();
    }
    if (total <= 0 || available < 0)
        return std::nullopt;
    // Both figures have the same unit, so it cancels out: a total of 16000 with 12000 available
    // gives 4000 / 16000 * 100 = 25.
    return (total - available) / total * 100;
}

// True at the first power supply of type Battery that powers the machine itself. The kernel gives
// the scope "Device" to batteries inside peripherals, such as a wireless mouse, and those must not
// count.
bool machineHasABattery()
{
    const QDir supplies(QStringLiteral("/sys/class/power_supply"));
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile type(supplies.filePath(name + QStringLiteral("/type")));
        QFile scope(supplies.filePath(name + QStringLiteral("/scope")));
        // Many supplies have no scope file. The open then fails and the supply counts as the
        // machine's own.
        const bool device = scope.open(QIODevice::ReadOnly) && scope.readAll().trimmed() == "Device";
        if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "Battery" && !device)
            return true;
    }
    return false;
}

TEST(LiveDiagnosticsTest, theProgramAgreesWithProcMeminfoAndTheHomeVolume)
{
    testsupport::PermissionReportHome home;
    ASSERT_TRUE(home.isValid());
    // Anywhere among the arguments, as the second one here.
    const testsupport::PermissionReportRun run =
        home.runArguments({QStringLiteral("--verbose-ignored"), QStringLiteral("--diagnostics")});
    ASSERT_TRUE(run.finished) << run.err.constData();
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out.count('\n'), 1) << run.out.constData();
    EXPECT_EQ(keysInWrittenOrder(run.out), kDiagnosticsKeys) << run.out.constData();

    const QJsonObject object = run.object();
    // Taken once the program has exited, so the two readings lie some seconds apart.
    const std::optional<double> expectedMemory = meminfoUsedPercent();
    ASSERT_TRUE(expectedMemory.has_value());
    EXPECT_TRUE(object.value(QStringLiteral("memoryAvailable")).toBool());
    // The figure was read up to four seconds before ours: close, not equal.
    EXPECT_NEAR(object.value(QStringLiteral("memoryPercent")).toDouble(), *expectedMemory, 5.0);
    // Four seconds cover the baseline and one three-second processor sample.
    EXPECT_TRUE(object.value(QStringLiteral("cpuAvailable")).toBool());
    // The load at that moment cannot be known here, so only the range is checked. The lower bound
    // also rules out the -1 of an absent figure.
    const double cpu = object.value(QStringLiteral("cpuPercent")).toDouble();
    EXPECT_GE(cpu, 0);
    EXPECT_LE(cpu, 100);
    const QStorageInfo volume(QDir::homePath());
    // Compares only whether the volume can be measured; the sizes themselves are held against df
    // in the last test.
    EXPECT_EQ(object.value(QStringLiteral("storageAvailable")).toBool(), volume.isValid() && volume.bytesTotal() > 0);
    EXPECT_EQ(object.value(QStringLiteral("batteryAvailable")).toBool(), machineHasABattery());
    EXPECT_FALSE(object.value(QStringLiteral("mediaTitleAvailable")).toBool());
    EXPECT_FALSE(object.value(QStringLiteral("artworkAvailable")).toBool());
    // The status has text even when there is neither a title nor artwork.
    EXPECT_FALSE(object.value(QStringLiteral("mediaStatus")).toString().isEmpty());
    // Nothing of the user's was written.
    EXPECT_FALSE(QFileInfo::exists(home.configFolder()));
    EXPECT_FALSE(QFileInfo::exists(home.dataFolder()));
}

// Size and available bytes of the volume that holds `folder` as
// `df --output=size,avail -B1` prints them; absent when df fails (a missing
// folder) or prints something else.
std::optional<VolumeCapacity> diagnosticsDfCapacity(const QString& folder)
{
    QProcess df;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Fixes the language of df's output whatever the user's locale. The rest of the environment is
    // kept, so that df is still found through PATH.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    df.setProcessEnvironment(environment);
    df.start(QStringLiteral("df"), {QStringLiteral("--output=size,avail"), QStringLiteral("-B1"), folder});
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (!df.waitForFinished(30000) || df.exitStatus() != QProcess::NormalExit || df.exitCode() != 0)
        return std::nullopt;
    // One folder gives a heading and one row of values. With a row of "1000 400" the capacity is
    // 1000 bytes in total and 400 available.
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != 2)
        return std::nullopt;
    const QList<QByteArray> fields = lines[1].simplified().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    bool sizeRead = false;
    bool availRead = false;
    // A field that is not a number converts to 0, which would look like a real size; only the two
    // flags tell them apart.
    const VolumeCapacity capacity{fields[0].toULongLong(&sizeRead), fields[1].toULongLong(&availRead)};
    if (!sizeRead || !availRead)
        return std::nullopt;
    return capacity;
}

// Free space may move between our read and df's, by other writers on the
// same volume: a 256 MiB margin, as the memory check allows a few percent.
constexpr double kDiagnosticsStorageDriftBytes = 256.0 * 1024 * 1024;

struct DiagnosticsHomeCase {
    const char* name;
    const char* homeBelowRoot; // the child's HOME inside a fresh folder
};

TEST(LiveDiagnosticsTest, theProgramReportsStorageExactlyWhenDfCanMeasureItsHome)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Only "home" is made. In the second case the parent folder is missing too, so anything the
    // program creates on that path shows up.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home"))));
    const DiagnosticsHomeCase cases[] = {
        {"an existing home folder", "home"},
        {"a home folder that is missing", "missing/home"},
    };
    for (const DiagnosticsHomeCase& item : cases) {
        SCOPED_TRACE(item.name);
        const QString homeFolder = root.filePath(QString::fromLatin1(item.homeBelowRoot));
        testsupport::PermissionReportHome home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = home.environment();
        // Replaces HOME alone, on top of the environment the report home prepares for its runs.
        environment.insert(QStringLiteral("HOME"), homeFolder);
        const testsupport::PermissionReportRun run = home.runArguments({QStringLiteral("--diagnostics")}, environment);
        ASSERT_TRUE(run.finished) << run.err.constData();
        // A home that cannot be measured is no failure: the program still exits with 0 and reports
        // storage as unavailable.
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();

        // Measured after the program has run, so a home folder created by the program would be
        // seen here as well.
        const std::optional<VolumeCapacity> expected = diagnosticsDfCapacity(homeFolder);
        EXPECT_EQ(expected.has_value(), QFileInfo::exists(homeFolder)) << "df measures exactly the folders that exist";
        // A volume that df can read but that has a size of zero counts as unavailable.
        EXPECT_EQ(run.object().value(QStringLiteral("storageAvailable")).toBool(), expected && expected->total > 0)
            << run.out.constData();
        // Looks at the topmost missing folder, so a path created only in part is caught too.
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("missing")))) << "the check creates no home";
    }
}

TEST(LiveDiagnosticsTest, theStorageFiguresAgreeWithDf)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The same source and service the program's health check runs.
    AppNotifications notifications;
    // Reads the volume of a fresh temporary folder, the same folder that df is given below.
    SystemMetricsService metrics(notifications,
                                 std::make_shared<ProcHostStatistics>(QStringLiteral("/proc"), home.path()));
    metrics.start({WidgetKind::storage});
    // The reading may arrive after start has returned, so the test waits for it, for up to 30
    // seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return metrics.storageUsed().has_value(); }, 30000));
    // Runs directly after the reading arrives, to leave other writers little time to change the
    // free space.
    const std::optional<VolumeCapacity> expected = diagnosticsDfCapacity(home.path());
    // Comes before the assertions that follow, since a failing one leaves the test at once. The
    // service must keep its last figures after stopping, as the checks below read them.
    metrics.stop();
    ASSERT_TRUE(expected.has_value());
    ASSERT_GT(expected->total, 0u);

    ASSERT_TRUE(metrics.storageTotal().has_value());
    // The capacity does not move; only the conversion to gigabytes may round.
    EXPECT_NEAR(*metrics.storageTotal() * 1e9, double(expected->total), 1.0);
    // Used is the total less what is available, so space the file system reserves counts as used.
    // Available is capped at the total to keep the result from going below zero: 1000 with 400
    // available gives 600, and with 1200 it gives 0.
    const double dfUsed = double(expected->total) - double(std::min(expected->available, expected->total));
    // The service counts in gigabytes of 1e9 bytes, so the figure is turned back into bytes before
    // the margin applies.
    EXPECT_NEAR(*metrics.storageUsed() * 1e9, dfUsed, kDiagnosticsStorageDriftBytes);
    EXPECT_LE(*metrics.storageUsed(), *metrics.storageTotal());
}

} // namespace
} // namespace pierlane
