// Speed of one read of a large calendar store: 5,000 events in 50 .ics files
// (a tenth of them weekly repeating), fetched for the coming seven days as
// the calendar service does on each refresh; and of reads of hostile files:
// one daily event with thousands of EXDATE lines, ten events repeating every
// second, a rule that names no real day. The files live in a fresh temporary
// folder.

#include "platform/linux/IcsCalendarStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

using namespace pierlane;

namespace {

QByteArray calendarBenchStamp(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Writes `files` files of `perFile` events each, starting around `now`.
void writeCalendarBenchStore(const QString& folder, const QDateTime& now, int files, int perFile)
{
    QDir().mkpath(folder);
    int serial = 0;
    for (int f = 0; f < files; ++f) {
        QFile file(folder + QStringLiteral("/bench-%1.ics").arg(f));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        QByteArray text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane bench//EN\r\n");
        for (int e = 0; e < perFile; ++e, ++serial) {
            // Spread over four weeks either side of now, at quarter hours.
            const QDateTime start = now.addSecs(qint64(serial % 2688 - 1344) * 900);
            text += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(serial) + "@pierlane\r\n";
            text += "DTSTAMP:" + calendarBenchStamp(now) + "\r\n";
            text += "DTSTART:" + calendarBenchStamp(start) + "\r\n";
            text += "DTEND:" + calendarBenchStamp(start.addSecs(1800)) + "\r\n";
            text += "SUMMARY:Bench event " + QByteArray::number(serial) + "\r\n";
            text += "LOCATION:Room " + QByteArray::number(serial % 40) + "\r\n";
            if (serial % 10 == 0)
                text += "RRULE:FREQ=WEEKLY;COUNT=20\r\n";
            text += "END:VEVENT\r\n";
        }
        text += "END:VCALENDAR\r\n";
        file.write(text);
    }
}

// One file of its own in a fresh store folder.
bool writeCalendarBenchFile(const QString& folder, const QByteArray& text)
{
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/hostile.ics"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QByteArray calendarBenchEvent(const QByteArray& uid, const QDateTime& start, const QByteArray& rule,
                              const QByteArray& extra = {})
{
    QByteArray text = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:"
                      + calendarBenchStamp(start) + "\r\nDURATION:PT30M\r\nRRULE:" + rule + "\r\n" + extra;
    return text + "SUMMARY:" + uid + "\r\nEND:VEVENT\r\n";
}

QByteArray calendarBenchCalendar(const QByteArray& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane bench//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// Reads the coming week from a store in a fresh temporary folder that
// `fill` writes.
void runCalendarBenchRead(benchmark::State& state, const QDateTime& now,
                          const std::function<bool(const QString& folder)>& fill)
{
    QTemporaryDir root;
    if (!root.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const QString folder = root.filePath(QStringLiteral("Calendars"));
    if (!fill(folder)) {
        state.SkipWithError("could not write the calendar");
        return;
    }
    IcsCalendarStore store(folder);
    size_t found = 0;
    for (auto _ : state) {
        const CalendarStore::EventFetch fetch = store.events(now, now.addSecs(604800));
        found = fetch.events.size();
        benchmark::DoNotOptimize(fetch);
    }
    state.counters["events in window"] = double(found);
}

void runCalendarBenchRead(benchmark::State& state, const QDateTime& now, const QByteArray& text)
{
    runCalendarBenchRead(state, now, [&](const QString& folder) { return writeCalendarBenchFile(folder, text); });
}

void BM_FetchFiveThousandEvents(benchmark::State& state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    runCalendarBenchRead(state, now, [&](const QString& folder) {
        writeCalendarBenchStore(folder, now, 50, 100);
        return QFileInfo(folder).isDir();
    });
}

// A daily event that began state.range(0) days ago, every one of those days
// excluded by an EXDATE line of its own.
void BM_FetchDailyEventWithExclusions(benchmark::State& state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int days = int(state.range(0));
    const QDateTime start = now.addDays(-days);
    QByteArray exclusions;
    for (int day = 0; day < days; ++day)
        exclusions += "EXDATE:" + calendarBenchStamp(start.addDays(day)) + "\r\n";
    runCalendarBenchRead(state, now,
                         calendarBenchCalendar(calendarBenchEvent("excluded", start, "FREQ=DAILY", exclusions)));
}

// An hourly event that began 25 years ago, with 5,000 EXDATE lines (125 KB),
// one every 40 hours from its start: libical's 200,000th occurrence is still
// years before now, and each one is checked against every exclusion.
void BM_FetchHourlyEventWithExclusions(benchmark::State& state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime start = now.addYears(-25);
    QByteArray exclusions;
    for (int i = 0; i < 5000; ++i)
        exclusions += "EXDATE:" + calendarBenchStamp(start.addSecs(qint64(i) * 40 * 3600)) + "\r\n";
    runCalendarBenchRead(state, now,
                         calendarBenchCalendar(calendarBenchEvent("excluded", start, "FREQ=HOURLY", exclusions)));
}

// Ten events repeating every second from now.
void BM_FetchTenSecondlyEvents(benchmark::State& state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray events;
    for (int i = 0; i < 10; ++i)
        events += calendarBenchEvent("tick-" + QByteArray::number(i), now.addSecs(i), "FREQ=SECONDLY");
    runCalendarBenchRead(state, now, calendarBenchCalendar(events));
}

// Every minute on the 30th of February.
void BM_FetchRuleWithNoRealDay(benchmark::State& state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    runCalendarBenchRead(state, now,
                         calendarBenchCalendar(calendarBenchEvent("never", now, "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30")));
}

} // namespace

BENCHMARK(BM_FetchFiveThousandEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchDailyEventWithExclusions)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchHourlyEventWithExclusions)->Unit(benchmark::kMillisecond);
// Unbounded these are two million occurrences (gigabytes) and a search that
// never ends: run them only against a build that bounds reads.
BENCHMARK(BM_FetchTenSecondlyEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchRuleWithNoRealDay)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
