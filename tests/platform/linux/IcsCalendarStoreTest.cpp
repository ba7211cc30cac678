#include "platform/linux/IcsCalendarStore.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace pierlane;

namespace {

// A weekly meeting on Mondays 09:00-10:00 UTC from 2026-01-05, with the
// instance of 2026-01-12 moved to 14:00 and the instance of 2026-01-19
// cancelled; plus a one-off cancelled event.
const char* const kIcsWeekly = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//PierLane tests//EN
BEGIN:VEVENT
UID:weekly@test
DTSTAMP:20260101T000000Z
DTSTART:20260105T090000Z
DTEND:20260105T100000Z
RRULE:FREQ=WEEKLY;COUNT=6
SUMMARY:Standup
LOCATION:Room 4
DESCRIPTION:Join at https://example.zoom.us/j/1
URL:https://intranet.example/standup
END:VEVENT
BEGIN:VEVENT
UID:weekly@test
DTSTAMP:20260101T000000Z
RECURRENCE-ID:20260112T090000Z
DTSTART:20260112T140000Z
DTEND:20260112T150000Z
SUMMARY:Standup (moved)
END:VEVENT
BEGIN:VEVENT
UID:weekly@test
DTSTAMP:20260101T000000Z
RECURRENCE-ID:20260119T090000Z
DTSTART:20260119T090000Z
DTEND:20260119T100000Z
STATUS:CANCELLED
SUMMARY:Standup
END:VEVENT
BEGIN:VEVENT
UID:dropped@test
DTSTAMP:20260101T000000Z
DTSTART:20260106T120000Z
DTEND:20260106T130000Z
STATUS:CANCELLED
SUMMARY:Called off
END:VEVENT
END:VCALENDAR
)";

const char* const kIcsAllDay = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//PierLane tests//EN
BEGIN:VEVENT
UID:holiday@test
DTSTAMP:20260101T000000Z
DTSTART;VALUE=DATE:20260107
DTEND;VALUE=DATE:20260108
SUMMARY:Holiday
DESCRIPTION:Bring food\, drinks\nand games
END:VEVENT
END:VCALENDAR
)";

const char* const kIcsTodos = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//PierLane tests//EN
BEGIN:VTODO
UID:dated@test
DTSTAMP:20260101T000000Z
SUMMARY:Pay rent
DUE;VALUE=DATE:20260201
PRIORITY:1
X-PIERLANE-TEST-KEEP:kept value
END:VTODO
BEGIN:VTODO
UID:timed@test
DTSTAMP:20260101T000000Z
SUMMARY:Call back
DUE:20260115T163000Z
END:VTODO
BEGIN:VTODO
UID:done@test
DTSTAMP:20260101T000000Z
SUMMARY:Already done
STATUS:COMPLETED
COMPLETED:20260102T000000Z
END:VTODO
BEGIN:VTODO
UID:undated@test
DTSTAMP:20260101T000000Z
END:VTODO
END:VCALENDAR
)";

QDateTime icsTestUtc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

class IcsCalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_folder = m_root.filePath(QStringLiteral("Calendars"));
    }

    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_folder + QLatin1Char('/') + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(m_folder + QLatin1Char('/') + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
    QString m_folder;
};

TEST_F(IcsCalendarStoreTest, AccessFollowsTheFolderAndTheRequestCreatesIt)
{
    IcsCalendarStore store(m_folder);
    EXPECT_EQ(store.access(CalendarStore::Kind::events), CalendarStore::Access::undetermined);
    EXPECT_EQ(store.access(CalendarStore::Kind::reminders), CalendarStore::Access::undetermined);

    const CalendarStore::AccessAnswer answer = store.requestAccess(CalendarStore::Kind::events);
    EXPECT_TRUE(answer.granted);
    EXPECT_FALSE(answer.error.has_value());
    EXPECT_TRUE(QFileInfo(m_folder).isDir());
    EXPECT_EQ(store.access(CalendarStore::Kind::reminders), CalendarStore::Access::full);
}

TEST_F(IcsCalendarStoreTest, AFileInPlaceOfTheFolderIsBlockedAndNotReplaced)
{
    {
        QFile plain(m_folder);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("x");
    }
    IcsCalendarStore store(m_folder);
    // A plain file where the folder belongs: it is there, and cannot be listed.
    EXPECT_EQ(store.access(CalendarStore::Kind::events), CalendarStore::Access::blocked);
    EXPECT_FALSE(store.requestAccess(CalendarStore::Kind::events).granted);
    EXPECT_TRUE(QFileInfo(m_folder).isFile());
}

TEST_F(IcsCalendarStoreTest, RecurrencesAreExpandedWithMovedAndCancelledInstances)
{
    write(QStringLiteral("work/weekly.ics"), kIcsWeekly);
    IcsCalendarStore store(m_folder);
    const CalendarStore::EventFetch fetch = store.events(icsTestUtc(2026, 1, 1), icsTestUtc(2026, 2, 1));
    EXPECT_TRUE(fetch.problems.isEmpty()) << fetch.problems.join(QLatin1Char('\n')).toStdString();

    std::vector<CalendarStore::Event> events = fetch.events;
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.startDate < b.startDate; });
    struct Expected {
        QDateTime start;
        QDateTime end;
        const char* title;
    };
    // Six weeks from 5 January: the 12th moved to the afternoon, the 19th
    // cancelled, the last (9 February) outside the range.
    const std::vector<Expected> expected{
        {icsTestUtc(2026, 1, 5, 9), icsTestUtc(2026, 1, 5, 10), "Standup"},
        {icsTestUtc(2026, 1, 12, 14), icsTestUtc(2026, 1, 12, 15), "Standup (moved)"},
        {icsTestUtc(2026, 1, 26, 9), icsTestUtc(2026, 1, 26, 10), "Standup"},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].startDate, expected[i].start);
        EXPECT_EQ(events[i].endDate, expected[i].end);
        EXPECT_EQ(events[i].title.value_or(QString()), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(events[i].calendarItemIdentifier, QStringLiteral("weekly@test"));
        EXPECT_FALSE(events[i].isAllDay);
    }
    // Each occurrence has an identifier of its own.
    EXPECT_NE(events[0].eventIdentifier, events[2].eventIdentifier);
    EXPECT_EQ(events[0].location, std::optional<QString>(QStringLiteral("Room 4")));
    EXPECT_EQ(events[0].url, std::optional<QUrl>(QUrl(QStringLiteral("https://intranet.example/standup"))));
    EXPECT_TRUE(events[0].notes && events[0].notes->contains(QStringLiteral("zoom.us")));
    // The moved instance carries only what it states.
    EXPECT_FALSE(events[1].location.has_value());
}

TEST_F(IcsCalendarStoreTest, RangeKeepsOnlyOverlappingOccurrences)
{
    write(QStringLiteral("weekly.ics"), kIcsWeekly);
    IcsCalendarStore store(m_folder);
    struct Case {
        QDateTime from;
        QDateTime to;
        size_t count;
    };
    const std::vector<Case> cases{
        {icsTestUtc(2026, 1, 5, 9, 30), icsTestUtc(2026, 1, 5, 9, 45), 1}, // inside a running one
        {icsTestUtc(2026, 1, 5, 10), icsTestUtc(2026, 1, 12, 14), 0}, // ends exactly at from; starts exactly at to
        {icsTestUtc(2026, 1, 19), icsTestUtc(2026, 1, 20), 0},        // the cancelled week
        {icsTestUtc(2026, 2, 9), icsTestUtc(2026, 2, 10), 1},      // the sixth and last
        {icsTestUtc(2026, 2, 16), icsTestUtc(2026, 3, 1), 0},         // after COUNT ran out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(store.events(c.from, c.to).events.size(), c.count);
    }
}

TEST_F(IcsCalendarStoreTest, AnAllDayEventIsADateAtLocalMidnight)
{
    write(QStringLiteral("holiday.ics"), kIcsAllDay);
    IcsCalendarStore store(m_folder);
    const auto fetch = store.events(icsTestUtc(2026, 1, 6), icsTestUtc(2026, 1, 9));
    ASSERT_EQ(fetch.events.size(), 1u);
    const CalendarStore::Event& holiday = fetch.events.front();
    EXPECT_TRUE(holiday.isAllDay);
    EXPECT_EQ(holiday.startDate, QDateTime(QDate(2026, 1, 7), QTime(0, 0)));
    EXPECT_EQ(holiday.endDate, QDateTime(QDate(2026, 1, 8), QTime(0, 0)));
    EXPECT_EQ(holiday.eventIdentifier, QStringLiteral("holiday@test"));
    // Text values come back as written, escapes undone.
    EXPECT_EQ(holiday.notes, std::optional<QString>(QStringLiteral("Bring food, drinks\nand games")));
}

TEST_F(IcsCalendarStoreTest, OpenRemindersKeepTheirDueDateAsWritten)
{
    write(QStringLiteral("tasks/todos.ics"), kIcsTodos);
    IcsCalendarStore store(m_folder);
    const CalendarStore::ReminderFetch fetch = store.incompleteReminders();
    ASSERT_EQ(fetch.reminders.size(), 3u); // the completed one is left out
    const auto find = [&](const char* uid) {
        return *std::find_if(fetch.reminders.begin(), fetch.reminders.end(),
                             [&](const auto& r) { return r.calendarItemIdentifier == QLatin1String(uid); });
    };
    const CalendarStore::Reminder dated = find("dated@test");
    ASSERT_TRUE(dated.dueDateComponents.has_value());
    CalendarDateComponents day;
    day.year = 2026;
    day.month = 2;
    day.day = 1;
    EXPECT_EQ(*dated.dueDateComponents, day); // no hour, minute or zone filled in
    EXPECT_EQ(dated.priority, 1);
    EXPECT_EQ(dated.title, std::optional<QString>(QStringLiteral("Pay rent")));

    const CalendarStore::Reminder timed = find("timed@test");
    ASSERT_TRUE(timed.dueDateComponents.has_value());
    EXPECT_EQ(timed.dueDateComponents->hour, std::optional<int>(16));
    EXPECT_EQ(timed.dueDateComponents->minute, std::optional<int>(30));
    EXPECT_EQ(timed.dueDateComponents->timeZone, std::optional<QTimeZone>(QTimeZone::utc()));
    EXPECT_EQ(timed.dueDateComponents->instant(), std::optional<QDateTime>(icsTestUtc(2026, 1, 15, 16, 30)));

    const CalendarStore::Reminder undated = find("undated@test");
    EXPECT_FALSE(undated.dueDateComponents.has_value());
    EXPECT_FALSE(undated.title.has_value());
    EXPECT_EQ(undated.priority, 0);
}

TEST_F(IcsCalendarStoreTest, CompletingWritesTheWholeFileBackAndKeepsUnknownProperties)
{
    write(QStringLiteral("tasks/todos.ics"), kIcsTodos);
    IcsCalendarStore store(m_folder);
    ASSERT_TRUE(store.complete(QStringLiteral("dated@test")));

    const QByteArray after = read(QStringLiteral("tasks/todos.ics"));
    EXPECT_TRUE(after.contains("X-PIERLANE-TEST-KEEP:kept value"));
    EXPECT_TRUE(after.contains("UID:timed@test"));
    EXPECT_TRUE(after.contains("UID:undated@test"));
    const auto left = store.incompleteReminders().reminders;
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                             [](const auto& r) { return r.calendarItemIdentifier == QLatin1String("dated@test"); }));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_folder + QStringLiteral("/tasks")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("todos.ics")});
}

TEST_F(IcsCalendarStoreTest, CompletingAnUnknownOrDoneReminderFails)
{
    write(QStringLiteral("todos.ics"), kIcsTodos);
    IcsCalendarStore store(m_folder);
    const QByteArray before = read(QStringLiteral("todos.ics"));
    for (const char* uid : {"missing@test", "weekly@test"}) {
        SCOPED_TRACE(uid);
        EXPECT_FALSE(store.complete(QString::fromLatin1(uid)));
    }
    EXPECT_EQ(read(QStringLiteral("todos.ics")), before);
}

TEST_F(IcsCalendarStoreTest, CorruptAndUnreadableFilesAreReportedAndNeverWritten)
{
    write(QStringLiteral("good.ics"), kIcsTodos);
    const QByteArray garbage("this is no calendar at all\n\x01\x02");
    write(QStringLiteral("broken.ics"), garbage);
    const QByteArray binary("BEGIN:VCALENDAR\n\0\0\0", 18);
    write(QStringLiteral("binary.ics"), binary);
    IcsCalendarStore store(m_folder);

    const CalendarStore::ReminderFetch fetch = store.incompleteReminders();
    EXPECT_EQ(fetch.reminders.size(), 3u); // the good file still counts
    EXPECT_TRUE(fetch.problems.contains(QStringLiteral("Could not read “broken.ics”: not a calendar file")))
        << fetch.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fetch.problems.contains(QStringLiteral("Could not read “binary.ics”: not a calendar file")));
    EXPECT_EQ(store.events(icsTestUtc(2026, 1, 1), icsTestUtc(2026, 2, 1)).problems.size(), 2);

    ASSERT_TRUE(store.complete(QStringLiteral("timed@test")));
    EXPECT_EQ(read(QStringLiteral("broken.ics")), garbage);
    EXPECT_EQ(read(QStringLiteral("binary.ics")), binary);
}

TEST_F(IcsCalendarStoreTest, AFolderItemTheStoreCannotOpenIsReported)
{
    write(QStringLiteral("todos.ics"), kIcsTodos);
    // A folder named like a calendar file cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/odd.ics/inner")));
    write(QStringLiteral("locked.ics"), kIcsAllDay);
    QFile::setPermissions(m_folder + QStringLiteral("/locked.ics"), QFileDevice::Permissions());
    IcsCalendarStore store(m_folder);
    const auto fetch = store.events(icsTestUtc(2026, 1, 6), icsTestUtc(2026, 1, 9));
    if (::geteuid() != 0) {
        // Root reads any file; everyone else is refused this one.
        EXPECT_TRUE(std::any_of(fetch.problems.begin(), fetch.problems.end(),
                                [](const QString& p) { return p.startsWith(QStringLiteral("Could not read “locked.ics”")); }));
    } else {
        EXPECT_EQ(fetch.events.size(), 1u);
    }
    EXPECT_FALSE(std::any_of(fetch.problems.begin(), fetch.problems.end(),
                             [](const QString& p) { return p.contains(QStringLiteral("odd.ics")); }));
}

TEST_F(IcsCalendarStoreTest, AnnouncesChangesInTheFolder)
{
    ASSERT_TRUE(QDir().mkpath(m_folder));
    IcsCalendarStore store(m_folder);
    QSignalSpy changes(&store, &CalendarStore::changed);
    write(QStringLiteral("new.ics"), kIcsAllDay);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !changes.isEmpty(); }));
}

} // namespace
