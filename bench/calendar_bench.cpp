// Speed of one read of a large calendar store: 5,000 events in 50 .ics files
// (a tenth of them weekly repeating), fetched for the coming seven days as
// the calendar service does on each refresh. The files live in a fresh
// temporary folder.

#include "platform/linux/IcsCalendarStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void BM_FetchFiveThousandEvents(benchmark::State& state)
{
    QTemporaryDir root;
    if (!root.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString folder = root.filePath(QStringLiteral("Calendars"));
    writeCalendarBenchStore(folder, now, 50, 100);
    IcsCalendarStore store(folder);
    size_t found = 0;
    for (auto _ : state) {
        const CalendarStore::EventFetch fetch = store.events(now, now.addSecs(604800));
        found = fetch.events.size();
        benchmark::DoNotOptimize(fetch);
    }
    state.counters["events in window"] = double(found);
}

} // namespace

BENCHMARK(BM_FetchFiveThousandEvents)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
