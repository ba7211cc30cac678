/*
 * Checks the rules that turn calendar events into the notch's agenda: which rows remain, which
 * link an event offers, and how its title and calendar address are formed. The tests build small
 * events with agendaEvent() and pass them to free functions, so no state carries over from one
 * test to the next. Link choice is tested on two levels, the finding of addresses in plain text
 * and the ranking of an event's address, location and notes.
 */
#include "notch/NotchCompanionAgenda.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pierlane;
namespace agenda = pierlane::NotchCompanionAgenda;

namespace {

// A one-hour meeting on a fixed day in UTC, so the results don't depend on the machine's time
// zone. `startHour` has to be from 0 to 23, or the start is not a valid time.
CalendarEventSnapshot agendaEvent(const QString& identifier, int startHour, std::optional<QString> url = std::nullopt,
                                  std::optional<QString> location = std::nullopt,
                                  std::optional<QString> notes = std::nullopt)
{
    CalendarEventSnapshot event;
    event.identifier = identifier;
    event.title = QStringLiteral("Meeting");
    event.startDate = QDateTime(QDate(2025, 1, 31), QTime(startHour, 0), QTimeZone::utc());
    event.endDate = event.startDate.addSecs(3600);
    if (url)
        event.url = QUrl(*url);
    event.location = location;
    event.notes = notes;
    return event;
}

} // namespace

TEST(NotchCompanionAgenda, RowsDropRepeatedOccurrences)
{
    const QList<CalendarEventSnapshot> events{agendaEvent(QStringLiteral("a"), 9), agendaEvent(QStringLiteral("a"), 9),
                                              agendaEvent(QStringLiteral("a"), 10), agendaEvent(QStringLiteral("b"), 9)};
    // An occurrence is known by its identifier and start together. Of a at 9, a at 9, a at 10 and
    // b at 9, the second is dropped and the other three keep their order.
    const QList<agenda::Row> rows = agenda::rows(events);
    // Fatal on failure, because the rows are read by index next.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].event.identifier, QStringLiteral("a"));
    EXPECT_EQ(rows[1].event.startDate.time().hour(), 10);
    EXPECT_EQ(rows[2].event.identifier, QStringLiteral("b"));
    EXPECT_TRUE(agenda::rows({}).isEmpty());
}

TEST(NotchCompanionAgenda, LinkRules)
{
    struct Case {
        const char* name;
        CalendarEventSnapshot event;
        // Empty when the event offers no link. The flag in a link is true for a meeting and false
        // for a plain page.
        std::optional<agenda::Link> expected;
    };
    const QString zoom = QStringLiteral("https://zoom.us/j/123");
    const QString acmeZoom = QStringLiteral("https://acme.zoom.us/j/9");
    // The cases fix the order of choice: the event's own address if it is a meeting, then a
    // meeting in the location, then one in the notes, and last the own address as a plain page. In
    // the final case the filler and a space fill the scanned prefix, so the link starts just
    // behind it and is not found.
    const Case cases[] = {
        {"plain page, meeting in notes",
         agendaEvent(QStringLiteral("e"), 9, QStringLiteral("https://example.com/e"), std::nullopt,
                     QStringLiteral("Join: ") + zoom + QStringLiteral(".")),
         agenda::Link{QUrl(zoom), true}},
        {"own address on a subdomain wins over notes",
         agendaEvent(QStringLiteral("e"), 9, acmeZoom, std::nullopt, QStringLiteral("https://meet.google.com/abc")),
         agenda::Link{QUrl(acmeZoom), true}},
        {"letters without the full stop",
         agendaEvent(QStringLiteral("e"), 9, std::nullopt, std::nullopt, QStringLiteral("https://notzoom.us/j/1")),
         std::nullopt},
        {"location before notes",
         agendaEvent(QStringLiteral("e"), 9, std::nullopt, QStringLiteral("Room 4, https://meet.google.com/loc"),
                     zoom),
         agenda::Link{QUrl(QStringLiteral("https://meet.google.com/loc")), true}},
        {"first meeting link of a text",
         agendaEvent(QStringLiteral("e"), 9, std::nullopt, std::nullopt,
                     QStringLiteral("see https://example.com then https://webex.com/m/1 or ") + zoom),
         agenda::Link{QUrl(QStringLiteral("https://webex.com/m/1")), true}},
        {"user name or other scheme ignored, plain links ignored",
         agendaEvent(QStringLiteral("e"), 9, std::nullopt, std::nullopt,
                     QStringLiteral("https://bob@zoom.us/j/1 ftp://zoom.us/j/2 https://example.com")),
         std::nullopt},
        {"bare meeting host read as http",
         agendaEvent(QStringLiteral("e"), 9, std::nullopt, std::nullopt, QStringLiteral("dial in at zoom.us/j/55")),
         agenda::Link{QUrl(QStringLiteral("http://zoom.us/j/55")), true}},
        {"host of an e-mail address is no link",
         agendaEvent(QStringLiteral("e"), 9, std::nullopt, std::nullopt, QStringLiteral("mail anna@zoom.us")),
         std::nullopt},
        {"own plain address as the fallback",
         agendaEvent(QStringLiteral("e"), 9, QStringLiteral("https://example.com/e")),
         agenda::Link{QUrl(QStringLiteral("https://example.com/e")), false}},
        {"own address with a password is no link",
         agendaEvent(QStringLiteral("e"), 9, QStringLiteral("https://u:p@example.com/e")), std::nullopt},
        {"meeting link after the scanned prefix",
         agendaEvent(QStringLiteral("e"), 9, std::nullopt, std::nullopt,
                     QString(agenda::scannedCharacters, QLatin1Char('x')) + QLatin1Char(' ') + zoom),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agenda::link(c.event), c.expected);
    }
}

TEST(NotchCompanionAgenda, MeetingHostsAreThirteenDomains)
{
    EXPECT_EQ(agenda::meetingHosts().size(), 13);
    // Letter case is ignored and a subdomain counts. The next host merely begins with a meeting
    // domain, and it is the end of the name that decides.
    EXPECT_TRUE(agenda::isMeetingHost(QStringLiteral("ACME.Zoom.US")));
    EXPECT_FALSE(agenda::isMeetingHost(QStringLiteral("zoom.us.example.com")));
}

TEST(NotchCompanionAgenda, TitlesAndCalendarAddresses)
{
    CalendarEventSnapshot event = agendaEvent(QStringLiteral("ab/c:d"), 9);
    // White space around a title is cut, line breaks included. A title that is blank after that is
    // treated like one that is not set.
    event.title = QStringLiteral("  Standup \n");
    EXPECT_EQ(agenda::title(event), QStringLiteral("Standup"));
    event.title = QStringLiteral("   ");
    EXPECT_EQ(agenda::title(event), QStringLiteral("Untitled event"));
    event.title.reset();
    EXPECT_EQ(agenda::title(event), QStringLiteral("Untitled event"));

    const std::optional<QUrl> url = agenda::calendarURL(event);
    ASSERT_TRUE(url.has_value());
    // The start and the identifier are percent-encoded. A bare slash in "ab/c:d" would split the
    // identifier into two path segments, and a bare plus could be read as a space.
    EXPECT_EQ(url->toEncoded(),
              QByteArray("ical://ekevent/2025-01-31T09%3A00%3A00%2B0000/ab%2Fc%3Ad?method=show&options=more"));

    // An address needs both an identifier and a valid start. Each is taken away in turn, and the
    // identifier is put back first so that the start alone is to blame.
    event.identifier.clear();
    EXPECT_FALSE(agenda::calendarURL(event).has_value());
    event.identifier = QStringLiteral("x");
    event.startDate = QDateTime();
    EXPECT_FALSE(agenda::calendarURL(event).has_value());
}

TEST(NotchCompanionAgenda, DetectsLinksInsideText)
{
    struct Case {
        QString text;
        QStringList links;
    };
    // A label before the scheme and the punctuation after a link are left out, and a bare host is
    // read as http. Version numbers, file names, e-mail hosts and a scheme that starts with a
    // digit give nothing.
    const Case cases[] = {
        {QStringLiteral("Join:https://zoom.us/j/1, then (meet.google.com/x)."),
         {QStringLiteral("https://zoom.us/j/1"), QStringLiteral("http://meet.google.com/x")}},
        {QStringLiteral("<https://webex.com/a>"), {QStringLiteral("https://webex.com/a")}},
        {QStringLiteral("version 1.2 and file.x and anna@example.com"), {}},
        {QStringLiteral("://nothing 9://x"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const QUrl& url : agenda::detectLinks(c.text))
            found.append(url.toString());
        // Compares whole lists, so the order in the text counts as well as the links.
        EXPECT_EQ(found, c.links) << c.text.toStdString();
    }
}
