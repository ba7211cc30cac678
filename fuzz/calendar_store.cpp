// Calendar files: whatever a .ics file in the store's folder holds, reading
// its events ends, every occurrence read overlaps the range asked for, no
// more occurrences come back than the read may keep, and whatever was left
// out is said. Completing a reminder changes that reminder alone: on success
// one open item with its identifier is done and every other reminder reads
// as before; on failure the file is untouched.
//
// The file lives in a private temporary folder made for the run.

#include "FuzzSupport.h"

#include "platform/linux/IcsCalendarStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace pierlane;

namespace {

// Small bounds keep each input quick; the checks hold for any bounds.
constexpr int kFuzzOccurrences = 200;

IcsReadLimits calendarFuzzLimits()
{
    IcsReadLimits limits;
    limits.maximumOccurrences = kFuzzOccurrences;
    limits.maximumStepsPerEvent = 20000;
    limits.maximumSteps = 60000;
    limits.maximumMilliseconds = 2000;
    return limits;
}

using ReminderKey = std::tuple<QString, QString, qint64, bool, int, int, int>;

std::vector<ReminderKey> calendarFuzzReminders(IcsCalendarStore& store)
{
    std::vector<ReminderKey> keys;
    for (const CalendarStore::Reminder& reminder : store.incompleteReminders().reminders) {
        const CalendarDateComponents due = reminder.dueDateComponents.value_or(CalendarDateComponents{});
        keys.emplace_back(reminder.calendarItemIdentifier, reminder.title.value_or(QString()), reminder.priority,
                          reminder.dueDateComponents.has_value(), due.year.value_or(0), due.month.value_or(0),
                          due.day.value_or(0));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

QByteArray calendarFuzzRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_calendar_store";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir root;
    PIERLANE_FUZZ_CHECK(root.isValid());
    const QString folder = root.filePath(QStringLiteral("Calendars"));
    QDir(folder).removeRecursively();
    PIERLANE_FUZZ_CHECK(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/fuzz.ics");
    {
        QFile file(path);
        PIERLANE_FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(fuzz::inputBytes(data, size));
    }

    IcsCalendarStore store(folder, calendarFuzzLimits());
    const QDateTime from(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc());
    const QDateTime to = from.addSecs(604800);
    const CalendarStore::EventFetch fetch = store.events(from, to);
    PIERLANE_FUZZ_CHECK(fetch.events.size() <= size_t(kFuzzOccurrences));
    for (const CalendarStore::Event& event : fetch.events) {
        PIERLANE_FUZZ_CHECK(event.startDate.isValid() && event.endDate.isValid());
        PIERLANE_FUZZ_CHECK(event.startDate < to);
        PIERLANE_FUZZ_CHECK(event.endDate > from);
    }
    PIERLANE_FUZZ_CHECK(fetch.omittedEvents >= 0);
    if (fetch.omittedEvents > 0)
        PIERLANE_FUZZ_CHECK(std::any_of(fetch.problems.begin(), fetch.problems.end(),
                                        [](const QString& line) { return line.contains(QLatin1String("left out")); }));

    const std::vector<ReminderKey> before = calendarFuzzReminders(store);
    if (before.empty())
        return 0;
    const QString target = std::get<0>(before.front());
    const QByteArray bytes = calendarFuzzRead(path);
    const bool completed = store.complete(target);
    std::vector<ReminderKey> after = calendarFuzzReminders(store);
    if (!completed) {
        PIERLANE_FUZZ_CHECK(calendarFuzzRead(path) == bytes);
        PIERLANE_FUZZ_CHECK(after == before);
        return 0;
    }
    // Exactly one open item with that identifier is gone; the rest stay.
    PIERLANE_FUZZ_CHECK(after.size() + 1 == before.size());
    std::vector<ReminderKey> gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    PIERLANE_FUZZ_CHECK(gone.size() == 1 && std::get<0>(gone.front()) == target);
    return 0;
}
