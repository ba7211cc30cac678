/*
 * Drives the calendar store against real files in a temporary folder and checks what it reads,
 * what it writes back and what it reports. Most tests follow one path: put iCalendar text under
 * the folder, build a store over it, ask for events in a range or for open reminders, then compare
 * the result with hand-worked dates and counts. The larger groups cover recurrence rules and the
 * read limits that stop a costly search, where an event cut short must show up both in a count and
 * in a problem line. Others cover completing a reminder, which rewrites its file, and change
 * signals, including from a folder created on another thread.
 */
#include "platform/linux/IcsCalendarStore.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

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

// DTEND is exclusive, so 7 to 8 January is a single day. The raw string keeps the backslashes, so
// the parser itself has to undo the escaped comma and line break.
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

// Three open items and one completed, a count several tests rely on. Each open one differs in its
// due value: a bare date, an instant in UTC, and none at all. The last also lacks a summary and a
// priority, to show what absent properties become.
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

// The default bounds with time to spare: the cases that take them check what
// the rules give, and a machine busy with other tests can take longer than a
// read's three seconds. The step bounds still end a search that runs away.
IcsReadLimits unhurried()
{
    IcsReadLimits limits;
    // Only the time bound is raised. The occurrence bound keeps its default, which the test of ten
    // thousand occurrences depends on.
    limits.maximumMilliseconds = 60000;
    return limits;
}

// Each test gets a fresh temporary root, removed with the fixture. The calendar folder inside it
// is only a path until a test or the store creates it, so a test can start from a folder that does
// not exist.
class IcsCalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_folder = m_root.filePath(QStringLiteral("Calendars"));
    }

    // Replaces the file if it is already there and makes missing parent folders, so a name such as
    // "work/weekly.ics" works at once. A failed ASSERT here leaves only this helper; the calling
    // test is marked as failed but carries on.
    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_folder + QLatin1Char('/') + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that cannot be opened gives empty bytes, so comparing the result with non-empty text
    // fails as it should.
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
    // With no folder yet, neither kind has been decided. One folder serves both, which is why the
    // request for events below also opens up reminders.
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
    // A request must not grant access here, nor clear the path to make room for a folder: the
    // user's file has to survive it.
    EXPECT_FALSE(store.requestAccess(CalendarStore::Kind::events).granted);
    EXPECT_TRUE(QFileInfo(m_folder).isFile());
}

TEST_F(IcsCalendarStoreTest, RecurrencesAreExpandedWithMovedAndCancelledInstances)
{
    write(QStringLiteral("work/weekly.ics"), kIcsWeekly);
    IcsCalendarStore store(m_folder);
    // The rule's six starts are 5, 12, 19 and 26 January and 2 and 9 February. The range ends as 1
    // February begins, which leaves four, and the cancelled 19th brings that to three. The
    // separate cancelled event of 6 January must not appear either.
    const CalendarStore::EventFetch fetch = store.events(icsTestUtc(2026, 1, 1), icsTestUtc(2026, 2, 1));
    EXPECT_TRUE(fetch.problems.isEmpty()) << fetch.problems.join(QLatin1Char('\n')).toStdString();

    std::vector<CalendarStore::Event> events = fetch.events;
    // The checks go by index, so the events are put in order of start first; nothing here relies
    // on the order the store returns them in.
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
    // An occurrence counts when it starts before the end of the range and ends after its
    // beginning. The second case also spans 09:00 on 12 January, the slot the moved instance came
    // from, so its zero shows that the old slot is left empty.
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
    // The range is a day wider than the holiday on both sides. Local midnight on 7 January falls
    // on another UTC instant in each time zone, for example 10:00 on the 6th at UTC+14, and must
    // be inside wherever the test runs.
    const auto fetch = store.events(icsTestUtc(2026, 1, 6), icsTestUtc(2026, 1, 9));
    ASSERT_EQ(fetch.events.size(), 1u);
    const CalendarStore::Event& holiday = fetch.events.front();
    EXPECT_TRUE(holiday.isAllDay);
    // Built without a zone, these are local times, so the expected instants follow the machine's
    // own time zone just as the event's do.
    EXPECT_EQ(holiday.startDate, QDateTime(QDate(2026, 1, 7), QTime(0, 0)));
    EXPECT_EQ(holiday.endDate, QDateTime(QDate(2026, 1, 8), QTime(0, 0)));
    // An event without a rule is identified by its plain UID; only occurrences of a repeating one
    // need something to tell them apart.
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
    // Returns a copy of the reminder with this UID. The UID has to be among those fetched, because
    // the search result is dereferenced straight away.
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
    // The whole structure is compared, so an hour or zone invented for a date-only DUE would make
    // it unequal.
    EXPECT_EQ(*dated.dueDateComponents, day); // no hour, minute or zone filled in
    EXPECT_EQ(dated.priority, 1);
    EXPECT_EQ(dated.title, std::optional<QString>(QStringLiteral("Pay rent")));

    const CalendarStore::Reminder timed = find("timed@test");
    ASSERT_TRUE(timed.dueDateComponents.has_value());
    EXPECT_EQ(timed.dueDateComponents->hour, std::optional<int>(16));
    EXPECT_EQ(timed.dueDateComponents->minute, std::optional<int>(30));
    EXPECT_EQ(timed.dueDateComponents->timeZone, std::optional<QTimeZone>(QTimeZone::utc()));
    // With date, time and zone all stated, the components name one exact moment, here 16:30 UTC.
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

    // Looks at the raw bytes on disk, since a property the store has no field for could be lost
    // without any reminder looking different.
    const QByteArray after = read(QStringLiteral("tasks/todos.ics"));
    EXPECT_TRUE(after.contains("X-PIERLANE-TEST-KEEP:kept value"));
    EXPECT_TRUE(after.contains("UID:timed@test"));
    EXPECT_TRUE(after.contains("UID:undated@test"));
    // The same store is asked again right after the write, so it must not answer from what it read
    // before completing. Three open items become two.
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
    // Byte equality rules out even a harmless rewrite: when nothing is completed, the file is not
    // touched.
    EXPECT_EQ(read(QStringLiteral("todos.ics")), before);
}

TEST_F(IcsCalendarStoreTest, CorruptAndUnreadableFilesAreReportedAndNeverWritten)
{
    write(QStringLiteral("good.ics"), kIcsTodos);
    const QByteArray garbage("this is no calendar at all\n\x01\x02");
    write(QStringLiteral("broken.ics"), garbage);
    // The length is given because the text contains NUL bytes, which would otherwise end it early.
    // Eighteen bytes are the 16 of the first line with its line break, then two NULs. The file
    // thus begins like a calendar and must still be refused.
    const QByteArray binary("BEGIN:VCALENDAR\n\0\0\0", 18);
    write(QStringLiteral("binary.ics"), binary);
    IcsCalendarStore store(m_folder);

    const CalendarStore::ReminderFetch fetch = store.incompleteReminders();
    EXPECT_EQ(fetch.reminders.size(), 3u); // the good file still counts
    EXPECT_TRUE(fetch.problems.contains(QStringLiteral("Could not read “broken.ics”: not a calendar file")))
        << fetch.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fetch.problems.contains(QStringLiteral("Could not read “binary.ics”: not a calendar file")));
    // Reading events goes over the same files and reports the same two. The good file holds no
    // events, which is no problem in itself.
    EXPECT_EQ(store.events(icsTestUtc(2026, 1, 1), icsTestUtc(2026, 2, 1)).problems.size(), 2);

    // Completing has to find its item in the good file while two unreadable ones lie beside it,
    // and must leave those byte for byte as they were.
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
    // Takes away all permissions, so opening the file fails for an ordinary user although it is
    // still listed in the folder.
    QFile::setPermissions(m_folder + QStringLiteral("/locked.ics"), QFileDevice::Permissions());
    IcsCalendarStore store(m_folder);
    const auto fetch = store.events(icsTestUtc(2026, 1, 6), icsTestUtc(2026, 1, 9));
    if (::geteuid() != 0) {
        // Root reads any file; everyone else is refused this one.
        EXPECT_TRUE(std::any_of(fetch.problems.begin(), fetch.problems.end(),
                                [](const QString& p) { return p.startsWith(QStringLiteral("Could not read “locked.ics”")); }));
    } else {
        // Root ignores the permissions, so the locked file is read and yields its holiday instead
        // of a problem.
        EXPECT_EQ(fetch.events.size(), 1u);
    }
    // A folder is skipped without a word whatever its name; only files that look like calendars
    // and cannot be read are reported.
    EXPECT_FALSE(std::any_of(fetch.problems.begin(), fetch.problems.end(),
                             [](const QString& p) { return p.contains(QStringLiteral("odd.ics")); }));
}

TEST_F(IcsCalendarStoreTest, AnnouncesChangesInTheFolder)
{
    // The folder exists before the store does, so this is the plain case of watching. The last
    // test covers a folder that comes into being later, through a request.
    ASSERT_TRUE(QDir().mkpath(m_folder));
    IcsCalendarStore store(m_folder);
    // The spy is connected before the file is written, so a signal sent early is not missed.
    QSignalSpy changes(&store, &CalendarStore::changed);
    write(QStringLiteral("new.ics"), kIcsAllDay);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !changes.isEmpty(); }));
}

// The look-ahead the calendar service asks for: seven days from 19 December
// 2026, 10:00 UTC.
const QDateTime kIcsWeekFrom = QDateTime(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc());
// 604,800 seconds are seven days of 86,400, so the range ends on 26 December at 10:00 UTC.
const QDateTime kIcsWeekTo = kIcsWeekFrom.addSecs(604800);

// One VEVENT in a calendar of its own.
QByteArray icsOneEvent(const char* uid, const char* start, const char* rule, const QByteArray& extra = {})
{
    QByteArray text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane tests//EN\r\nBEGIN:VEVENT\r\nUID:");
    text += uid;
    text += "\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:";
    text += start;
    // One second long, so an occurrence at 09:59:59 ends exactly as the week begins and stays out.
    // Counts then depend on start times alone.
    text += "\r\nDURATION:PT1S\r\n";
    // An empty rule leaves the event a one-off.
    if (*rule)
        text += QByteArray("RRULE:") + rule + "\r\n";
    // Inserted as it stands inside the VEVENT, so it must consist of whole lines, each with its
    // own CRLF.
    text += extra;
    text += "SUMMARY:Ticker\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    return text;
}

// Ten events repeating every second, starting one second apart inside the
// week.
QByteArray icsSecondlyFlood()
{
    QByteArray text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane tests//EN\r\n");
    for (int i = 0; i < 10; ++i) {
        text += "BEGIN:VEVENT\r\nUID:tick-" + QByteArray::number(i) + "@test\r\nDTSTAMP:20261201T000000Z\r\n";
        // The loop number is the last digit of the seconds, so event 7 starts at 10:00:07. This
        // holds only for up to ten events.
        text += "DTSTART:20261219T10000" + QByteArray::number(i) + "Z\r\nDURATION:PT1S\r\n";
        // With neither COUNT nor UNTIL the rule has no end, so only the range and the read limits
        // stop its expansion.
        text += "RRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

TEST_F(IcsCalendarStoreTest, RulesThatNeverOrRarelyMatchEndWithoutOccurrences)
{
    struct Case {
        const char* name;
        const char* start;
        const char* rule;
    };
    // None of these has an occurrence in the week; libical alone searches
    // the first two until the year 2582 and the third for a minute.
    const std::vector<Case> cases{
        {"minutely on the 30th of February", "20261219T100000Z", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30"},
        {"secondly on the 30th of February", "20261219T100000Z", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"},
        {"secondly in February, from March", "20260301T100000Z", "FREQ=SECONDLY;BYMONTH=2"},
        {"daily on the 31st of April or June", "20200101T090000Z", "FREQ=DAILY;BYMONTH=4,6;BYMONTHDAY=31,-31"},
        {"hourly on the 31st of February, counted", "20100101T000000Z", "FREQ=HOURLY;COUNT=5;BYMONTH=2;BYMONTHDAY=31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind, so each store starts from exactly one file.
        QDir(m_folder).removeRecursively();
        write(QStringLiteral("never.ics"), icsOneEvent("never@test", c.start, c.rule));
        IcsCalendarStore store(m_folder, unhurried());
        const CalendarStore::EventFetch fetch = store.events(kIcsWeekFrom, kIcsWeekTo);
        EXPECT_TRUE(fetch.events.empty());
        // A search stopped by a limit would be counted here. Zero means the store could tell from
        // the rule that the week holds nothing, rather than giving up on it.
        EXPECT_EQ(fetch.omittedEvents, 0); // nothing exists to leave out
        EXPECT_TRUE(fetch.problems.isEmpty()) << fetch.problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(IcsCalendarStoreTest, RulesThatStillMatchAreFoundNearTheRange)
{
    struct Case {
        const char* name;
        const char* start;
        const char* rule;
        size_t count;
        QDateTime first;
    };
    // Worked by hand. The week's 10,080 minutes hold 1,440 steps of 7. From March 2020 to the
    // start of the week are 2,484 days or 3,576,960 minutes, 2 more than a multiple of 7, so the
    // next step comes 5 minutes in, at 10:05. The 9 o'clock hour gives 7 × 3,600 = 25,200 seconds
    // and begins on the 20th, as the week opens at 10:00. The next 29 February is in 2028.
    const std::vector<Case> cases{
        // Every 7 minutes since 2020: the steps stay on the rule's own grid.
        {"every 7 minutes since 2020", "20200301T100000Z", "FREQ=MINUTELY;INTERVAL=7", 1440,
         QDateTime(QDate(2026, 12, 19), QTime(10, 5), QTimeZone::utc())},
        {"the 9 o'clock hour, every second, since 2020", "20200301T100000Z", "FREQ=SECONDLY;BYHOUR=9", 25200,
         QDateTime(QDate(2026, 12, 20), QTime(9, 0), QTimeZone::utc())},
        {"the 29th of February", "20240229T090000Z", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29", 0, QDateTime()},
        {"Mondays at 09:00 since 2020", "20200302T090000Z", "FREQ=WEEKLY;BYDAY=MO", 1,
         QDateTime(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_folder).removeRecursively();
        write(QStringLiteral("rule.ics"), icsOneEvent("rule@test", c.start, c.rule));
        IcsReadLimits roomy = unhurried();
        // Raised above the 25,200 occurrences of the largest case, which the default bound of ten
        // thousand would cut.
        roomy.maximumOccurrences = 100000;
        IcsCalendarStore store(m_folder, roomy);
        std::vector<CalendarStore::Event> events = store.events(kIcsWeekFrom, kIcsWeekTo).events;
        ASSERT_EQ(events.size(), c.count);
        if (c.count == 0)
            continue;
        std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.startDate < b.startDate; });
        // Both sides are turned into UTC text, so the zone the store attached to the date makes no
        // difference.
        EXPECT_EQ(events.front().startDate.toUTC().toString(Qt::ISODate), c.first.toUTC().toString(Qt::ISODate));
    }
}

TEST_F(IcsCalendarStoreTest, AFloodOfOccurrencesKeepsTheEarliestAndSaysWhatWasLeftOut)
{
    write(QStringLiteral("flood.ics"), icsSecondlyFlood());
    IcsReadLimits small;
    small.maximumOccurrences = 50;
    IcsCalendarStore store(m_folder, small);
    const CalendarStore::EventFetch fetch = store.events(kIcsWeekFrom, kIcsWeekTo);
    // Event i starts at 10:00:0i: the 50 earliest occurrences are every
    // second up to 10:00:08 of each event started by then (45), and five of
    // the ten at 10:00:09.
    ASSERT_EQ(fetch.events.size(), 50u);
    const QDateTime last = kIcsWeekFrom.addSecs(9);
    EXPECT_TRUE(std::all_of(fetch.events.begin(), fetch.events.end(),
                            [&](const auto& e) { return e.startDate >= kIcsWeekFrom && e.startDate <= last; }));
    // Event i has 9 − i starts up to 10:00:08, and 9 + 8 + … + 1 = 45. Five places remain for the
    // ten occurrences that tie at 10:00:09; which events win them is left open.
    EXPECT_EQ(std::count_if(fetch.events.begin(), fetch.events.end(),
                            [&](const auto& e) { return e.startDate == last; }),
              5);
    // This counts events, not occurrences: all ten lose some of theirs, so it is 10 however many
    // seconds are dropped.
    EXPECT_EQ(fetch.omittedEvents, 10);
    EXPECT_EQ(fetch.problems, QStringList{QStringLiteral("“flood.ics”: occurrences of 10 events were left out")});
}

TEST_F(IcsCalendarStoreTest, TheDefaultBoundsHoldAWeekOfSecondsToTenThousand)
{
    // Unbounded, these ten rules are two million occurrences in the week.
    write(QStringLiteral("flood.ics"), icsSecondlyFlood());
    IcsCalendarStore store(m_folder, unhurried());
    const CalendarStore::EventFetch fetch = store.events(kIcsWeekFrom, kIcsWeekTo);
    // At up to ten a second, ten thousand earliest occurrences are used up by 10:16:44 on the
    // first day; the rest of the week is left out.
    EXPECT_EQ(fetch.events.size(), 10000u);
    EXPECT_EQ(fetch.omittedEvents, 10);
    // The start of the week must be among those kept, which fails if the bound is filled with
    // later occurrences. The smallest is searched for because no order is assumed.
    const auto first = std::min_element(fetch.events.begin(), fetch.events.end(),
                                        [](const auto& a, const auto& b) { return a.startDate < b.startDate; });
    ASSERT_NE(first, fetch.events.end());
    EXPECT_EQ(first->startDate, kIcsWeekFrom);
    EXPECT_EQ(first->title, std::optional<QString>(QStringLiteral("Tick")));
}

TEST_F(IcsCalendarStoreTest, BoundsLeaveCostlyEventsOutAndCountThem)
{
    struct Case {
        const char* name;
        IcsReadLimits limits;
        size_t count;
        int omitted;
    };
    // Each of these lowers one limit and keeps the defaults for the others, so a result can be put
    // down to that limit.
    IcsReadLimits fewSteps;
    fewSteps.maximumStepsPerEvent = 1000;
    IcsReadLimits fewStepsInAll;
    fewStepsInAll.maximumSteps = 1000;
    IcsReadLimits noTime;
    noTime.maximumMilliseconds = 0;
    // A plain one-off event and one in the 09:00 hour every second (a week of
    // seconds to search, 25,200 occurrences).
    const std::vector<Case> cases{
        {"roomy", IcsReadLimits{100000, 10000000, 10000000, 60000}, 25201, 0},
        {"too many steps for one event", fewSteps, 1, 1},
        {"too many steps for the read", fewStepsInAll, 1, 1},
        {"no time at all", noTime, 0, 2},
    };
    QByteArray text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane tests//EN\r\n");
    text += "BEGIN:VEVENT\r\nUID:once@test\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261220T120000Z\r\n"
            "DTEND:20261220T130000Z\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\n";
    text += "BEGIN:VEVENT\r\nUID:nine@test\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20200301T100000Z\r\n"
            "DURATION:PT1S\r\nRRULE:FREQ=SECONDLY;BYHOUR=9\r\nSUMMARY:Nine\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    write(QStringLiteral("mixed.ics"), text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IcsCalendarStore store(m_folder, c.limits);
        const CalendarStore::EventFetch fetch = store.events(kIcsWeekFrom, kIcsWeekTo);
        // Roomy limits give 25,200 + 1 for the one-off. An event that runs out of steps
        // contributes nothing at all, unlike the occurrence bound, which keeps the earliest: the
        // one-off alone remains. With no time, even that is left out.
        EXPECT_EQ(fetch.events.size(), c.count);
        EXPECT_EQ(fetch.omittedEvents, c.omitted);
        // One line per file, however many of its events were left out: two omitted still make one
        // problem.
        EXPECT_EQ(fetch.problems.size(), c.omitted > 0 ? 1 : 0);
    }
}

TEST_F(IcsCalendarStoreTest, ThousandsOfExclusionsHideExactlyTheirInstances)
{
    // Hourly from the start of the week; 5,000 EXDATE lines exclude every
    // hour but the 6th and the 101st, and a date excludes a day after them.
    QByteArray exclusions;
    const QDateTime start = kIcsWeekFrom;
    // 5,002 hours less the two skipped make the 5,000 lines. Most lie beyond the week's 168 hours
    // and have to be coped with although they hide nothing in it. Hours count from 0, so 5 is
    // 15:00 on the 19th and 100 is 14:00 on the 23rd, the day the date-only exclusion removes.
    for (int hour = 0; hour < 5002; ++hour) {
        if (hour == 5 || hour == 100)
            continue;
        exclusions += "EXDATE:" + start.addSecs(qint64(hour) * 3600).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1()
                      + "\r\n";
    }
    struct Case {
        const char* name;
        QByteArray extra;
        std::vector<int> hours;
    };
    const std::vector<Case> cases{
        {"5,000 instants", exclusions, {5, 100}},
        {"and the day of the 101st hour", exclusions + "EXDATE;VALUE=DATE:20261223\r\n", {5}},
        {"none", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_folder).removeRecursively();
        write(QStringLiteral("hourly.ics"), icsOneEvent("hourly@test", "20261219T100000Z", "FREQ=HOURLY", c.extra));
        // The default limits apply, time included. If matching the exclusions took too long, the
        // event would be left out and the counts below would not hold.
        IcsCalendarStore store(m_folder);
        std::vector<CalendarStore::Event> events = store.events(kIcsWeekFrom, kIcsWeekTo).events;
        std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.startDate < b.startDate; });
        if (c.extra.isEmpty()) {
            // 7 × 24: the last is 09:00 on the 26th, since the one at 10:00 starts just as the
            // range ends.
            EXPECT_EQ(events.size(), 168u); // every hour of the week
            continue;
        }
        ASSERT_EQ(events.size(), c.hours.size());
        for (size_t i = 0; i < c.hours.size(); ++i)
            EXPECT_EQ(events[i].startDate, start.addSecs(qint64(c.hours[i]) * 3600));
    }
}

TEST_F(IcsCalendarStoreTest, CompletingASharedUidMarksTheOpenItem)
{
    // Both items carry the same UID, so only the summary and the status tell them apart.
    const auto todo = [](const char* summary, bool done) {
        QByteArray text = "BEGIN:VTODO\r\nUID:shared@test\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:";
        text += summary;
        text += "\r\n";
        if (done)
            text += "STATUS:COMPLETED\r\nCOMPLETED:20260102T000000Z\r\n";
        return text + "END:VTODO\r\n";
    };
    struct Case {
        const char* name;
        bool firstDone;
        bool secondDone;
        bool completes;
        int openAfter; // items with the UID still open
    };
    const std::vector<Case> cases{
        {"the first done, the second open", true, false, true, 0},
        {"both open: the first is completed", false, false, true, 1},
        {"both done", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_folder).removeRecursively();
        const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane tests//EN\r\n"
                                + todo("First", c.firstDone) + todo("Second", c.secondDone) + "END:VCALENDAR\r\n";
        write(QStringLiteral("shared.ics"), text);
        IcsCalendarStore store(m_folder);
        EXPECT_EQ(store.complete(QStringLiteral("shared@test")), c.completes);
        const auto open = store.incompleteReminders().reminders;
        EXPECT_EQ(int(open.size()), c.openAfter);
        if (c.openAfter == 1) {
            // The title shows which of two open items was completed: the first in the file.
            EXPECT_EQ(open.front().title, std::optional<QString>(QStringLiteral("Second")));
        }
        const QByteArray after = read(QStringLiteral("shared.ics"));
        // A done item keeps the day it was done.
        if (c.firstDone) {
            // Completing the second item must not stamp a new time on the first, which shares its
            // UID.
            EXPECT_TRUE(after.contains("COMPLETED:20260102T000000Z"));
        }
        if (!c.completes) {
            EXPECT_EQ(after, text);
        }
    }
}

TEST_F(IcsCalendarStoreTest, AccessRequestedFromAWorkerThreadWatchesOnTheStoreThread)
{
    IcsCalendarStore store(m_folder);
    QSignalSpy changes(&store, &CalendarStore::changed);
    QStringList warnings;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through a static pointer instead.
    static QStringList* seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (seen)
            *seen << m;
    });
    bool granted = false;
    std::thread worker([&] { granted = store.requestAccess(CalendarStore::Kind::events).granted; });
    // Joined before the flag is read, so the worker's write to it is finished and visible here.
    worker.join();
    ASSERT_TRUE(granted);
    // The watch starts on the store's thread; a new file is heard at once,
    // not at the next minute's refresh.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // This runs again and again until the signal comes. The file is written once, and only
        // when the store has a child object, which is taken as the sign that the watch exists; a
        // file written earlier could go unnoticed.
        QFile probe(m_folder + QStringLiteral("/new.ics"));
        if (!probe.exists() && store.findChild<QObject*>())
            write(QStringLiteral("new.ics"), kIcsAllDay);
        return !changes.isEmpty();
    }));
    // The old handler goes back first and the pointer is cleared next, so no later message is
    // added to a list that ends with this test.
    qInstallMessageHandler(previous);
    seen = nullptr;
    // Qt words its warnings about children created across threads this way, so a match means the
    // watch was set up on the worker.
    EXPECT_TRUE(warnings.filter(QStringLiteral("different thread")).isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace

