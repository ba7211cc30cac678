// One week of a 5,000-event calendar folder read two ways over the very same
// files: by our iCalendar store, and by khal (`khal list today 7d`) started as
// a child process, as a reference point from a widely used reader. The
// folder holds one event per file, the layout khal expects; a tenth of the
// events repeat weekly. Everything (the files, khal's configuration, its
// database, HOME and the XDG folders) lives in a fresh temporary folder.
//
// khal keeps an index of the folder in a database: the first run builds it
// (reported once as "khal first run ms"); the timed runs reuse it, which is
// the reader's steady state.

#include "platform/linux/IcsCalendarStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>
#include <utility>

using namespace pierlane;

namespace {

constexpr int kKhalBenchEvents = 5000;

QByteArray khalBenchStamp(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// The shared folder: calendar files, khal's configuration and its database.
struct KhalBenchFolder {
    QTemporaryDir root;
    QDateTime now = QDateTime::currentDateTimeUtc();
    bool ready = false;
    QString failure;
    double khalFirstRunMs = -1;

    QString calendars() const { return root.filePath(QStringLiteral("Calendars")); }
    QString configFile() const { return root.filePath(QStringLiteral("config/khal/config")); }

    KhalBenchFolder()
    {
        if (!root.isValid()) {
            failure = QStringLiteral("no temporary folder");
            return;
        }
        for (const char* folder : {"Calendars", "home", "config/khal", "data", "cache"})
            QDir().mkpath(root.filePath(QString::fromLatin1(folder)));
        if (!writeEvents() || !writeConfig()) {
            failure = QStringLiteral("could not write the bench files");
            return;
        }
        ready = true;
    }

    bool writeEvents() const
    {
        for (int serial = 0; serial < kKhalBenchEvents; ++serial) {
            // Spread over four weeks either side of now, at quarter hours.
            const QDateTime start = now.addSecs(qint64(serial % 2688 - 1344) * 900);
            QByteArray text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane bench//EN\r\n");
            text += "BEGIN:VEVENT\r\nUID:khal-bench-" + QByteArray::number(serial) + "@pierlane\r\n";
            text += "DTSTAMP:" + khalBenchStamp(now) + "\r\n";
            text += "DTSTART:" + khalBenchStamp(start) + "\r\n";
            text += "DTEND:" + khalBenchStamp(start.addSecs(1800)) + "\r\n";
            text += "SUMMARY:Bench event " + QByteArray::number(serial) + "\r\n";
            text += "LOCATION:Room " + QByteArray::number(serial % 40) + "\r\n";
            if (serial % 10 == 0)
                text += "RRULE:FREQ=WEEKLY;COUNT=20\r\n";
            text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
            QFile file(calendars() + QStringLiteral("/khal-bench-%1.ics").arg(serial));
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text) != text.size())
                return false;
        }
        return true;
    }

    bool writeConfig() const
    {
        const QByteArray text = "[calendars]\n[[bench]]\npath = " + calendars().toUtf8() + "\n"
                                + "[sqlite]\npath = " + root.filePath(QStringLiteral("data/khal.db")).toUtf8() + "\n"
                                + "[locale]\nlocal_timezone = UTC\ndefault_timezone = UTC\n";
        QFile file(configFile());
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(text) == text.size();
    }

    QProcessEnvironment khalEnvironment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return environment;
    }

    // One `khal list today 7d`; its standard output, or nothing on failure.
    std::optional<QByteArray> runKhal(const QString& program) const
    {
        QProcess khal;
        khal.setProcessEnvironment(khalEnvironment());
        khal.setWorkingDirectory(root.path());
        khal.start(program, {QStringLiteral("-c"), configFile(), QStringLiteral("list"), QStringLiteral("today"),
                             QStringLiteral("7d")});
        if (!khal.waitForFinished(300000) || khal.exitStatus() != QProcess::NormalExit || khal.exitCode() != 0)
            return std::nullopt;
        return khal.readAllStandardOutput();
    }
};

KhalBenchFolder& khalBenchFolder()
{
    static KhalBenchFolder folder; // written once per process
    return folder;
}

// The window khal's "today 7d" covers: from the start of today (UTC, as khal
// is told) for seven days.
std::pair<QDateTime, QDateTime> khalBenchWindow(const QDateTime& now)
{
    const QDateTime from(now.toUTC().date(), QTime(0, 0), Qt::UTC);
    return {from, from.addDays(7)};
}

void BM_StoreFetchWeekOfFiveThousandEvents(benchmark::State& state)
{
    KhalBenchFolder& folder = khalBenchFolder();
    if (!folder.ready) {
        state.SkipWithError(folder.failure.toUtf8().constData());
        return;
    }
    IcsCalendarStore store(folder.calendars());
    const auto [from, to] = khalBenchWindow(folder.now);
    size_t found = 0;
    qsizetype problems = 0;
    for (auto _ : state) {
        const CalendarStore::EventFetch fetch = store.events(from, to);
        found = fetch.events.size();
        problems = fetch.problems.size();
        benchmark::DoNotOptimize(fetch);
    }
    state.counters["events in window"] = double(found);
    state.counters["problems"] = double(problems);
}

void BM_KhalListTodaySevenDays(benchmark::State& state)
{
    KhalBenchFolder& folder = khalBenchFolder();
    if (!folder.ready) {
        state.SkipWithError(folder.failure.toUtf8().constData());
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("khal"));
    if (program.isEmpty()) {
        state.SkipWithError("khal is not installed");
        return;
    }
    if (folder.khalFirstRunMs < 0) {
        QElapsedTimer first;
        first.start();
        if (!folder.runKhal(program)) {
            state.SkipWithError("khal failed");
            return;
        }
        folder.khalFirstRunMs = double(first.elapsed());
    }
    qsizetype lines = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> out = folder.runKhal(program);
        if (!out) {
            state.SkipWithError("khal failed");
            return;
        }
        lines = out->count('\n');
    }
    state.counters["output lines"] = double(lines);
    state.counters["khal first run ms"] = folder.khalFirstRunMs;
}

} // namespace

BENCHMARK(BM_StoreFetchWeekOfFiveThousandEvents)->Unit(benchmark::kMillisecond);
// The child's time is not this process's processor time: wall time counts.
BENCHMARK(BM_KhalListTodaySevenDays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
