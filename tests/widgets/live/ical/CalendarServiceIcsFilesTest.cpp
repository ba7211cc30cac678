// The calendar service over iCalendar files that a program or a download
// could have left in the store's folder: each read ends, keeps what a look
// ahead needs and says in the status what it left out.

#include "platform/linux/IcsCalendarStore.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "widgets/live/CalendarService.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The clock handed to the service, so what counts as upcoming doesn't depend on the day the test
// runs.
const QDateTime kIcsServiceNow(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc());

QByteArray icsServiceCalendar(const QByteArray& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PierLane tests//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// Builds an event one second long. An empty rule leaves the RRULE line out, which makes it a
// single event.
QByteArray icsServiceEvent(const QByteArray& uid, const QByteArray& start, const QByteArray& rule)
{
    QByteArray text = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:" + start
                      + "\r\nDURATION:PT1S\r\n";
    if (!rule.isEmpty())
        text += "RRULE:" + rule + "\r\n";
    return text + "SUMMARY:" + uid + "\r\nEND:VEVENT\r\n";
}

TEST(CalendarServiceIcsFilesTest, HostileRulesEndAndTheStatusSaysWhatWasLeftOut)
{
    QByteArray flood;
    // The loop digit completes the seconds, giving 100000Z to 100009Z. An eleventh event would
    // make a time of seven digits, so the count can't grow without changing how the start is
    // built.
    for (int i = 0; i < 10; ++i)
        flood += icsServiceEvent("tick-" + QByteArray::number(i), "20261219T10000" + QByteArray::number(i) + "Z",
                                 "FREQ=SECONDLY");
    struct Case {
        const char* name;
        QByteArray calendar;
        const char* status;
        int upcoming;
        QDateTime next;
    };
    // Ten endless rules must stop at 10000 occurrences, and the first starts exactly at the fixed
    // clock, so an event starting now is still the next one. No February has a 30th, so the other
    // rules never match and the search for a match has to end by itself. In the last case that
    // search must not hide the meeting or change the status.
    const std::vector<Case> cases{
        {"ten events every second", icsServiceCalendar(flood), "Occurrences of 10 events were left out", 10000,
         kIcsServiceNow},
        {"the 30th of February, every minute",
         icsServiceCalendar(icsServiceEvent("never", "20261219T100000Z", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30")),
         "No upcoming events", 0, QDateTime()},
        {"the 30th of February, every second, beside a meeting",
         icsServiceCalendar(icsServiceEvent("never", "20261219T100000Z", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30")
                            + icsServiceEvent("meeting", "20261220T090000Z", QByteArray())),
         "Calendar connected", 1, QDateTime(QDate(2026, 12, 20), QTime(9, 0), QTimeZone::utc())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(QStringLiteral("Calendars"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/hostile.ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.calendar);
        // Closing writes out the buffered bytes before the store reads the folder.
        file.close();

        auto store = std::make_shared<IcsCalendarStore>(folder);
        AppNotifications notifications;
        PermissionSettingsHandoff handoff;
        CalendarService service(handoff, notifications, store, [] { return kIcsServiceNow; });
        service.refresh();
        // The refresh finishes later, so the results below mean nothing until it is no longer in
        // flight. A read that doesn't end fails here after 30 seconds.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !service.refreshInFlight(); }, 30000));
        EXPECT_EQ(service.calendarStatus(), QString::fromUtf8(c.status));
        EXPECT_EQ(service.upcomingEvents().size(), c.upcoming);
        // An invalid date in the table stands for no next event.
        ASSERT_EQ(service.next().has_value(), c.next.isValid());
        if (service.next()) {
            EXPECT_EQ(service.next()->startDate, c.next);
        }
    }
}

} // namespace
