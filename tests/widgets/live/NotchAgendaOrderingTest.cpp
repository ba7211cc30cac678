/*
 * Checks which calendar events NotchAgendaOrdering::upcoming() keeps and in what order, against a
 * fixed moment. Events are built from minute offsets to that moment, passed through the function
 * and reduced to their titles for comparison. The order is by start, then end, then identifier,
 * and events equal in all three keep the order they came in. Titles carry tags because events with
 * the same identifier could not be told apart otherwise.
 */
#include "widgets/live/NotchAgendaOrdering.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Noon in UTC puts midnight exactly 720 minutes back, where the all-day row starts, with no
// daylight saving shifts.
const QDateTime orderingNow(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

// An event `start` and `end` minutes from now, tagged with `tag` in its title
// so that equal identifiers stay apart in the expectations.
CalendarEventSnapshot orderingEvent(const QString& identifier, int start, int end, const QString& tag = {},
                                    bool allDay = false)
{
    CalendarEventSnapshot event;
    event.identifier = identifier;
    event.title = tag.isEmpty() ? identifier : tag;
    event.startDate = orderingNow.addSecs(start * 60);
    event.endDate = orderingNow.addSecs(end * 60);
    event.isAllDay = allDay;
    return event;
}

// Reads each title without a check; orderingEvent() always sets one.
QStringList titles(const QList<CalendarEventSnapshot>& events)
{
    QStringList out;
    for (const CalendarEventSnapshot& event : events)
        out << *event.title;
    return out;
}

} // namespace

TEST(NotchAgendaOrdering, FiltersAndOrders)
{
    // "e\u0301" and "\u00e9" are one identifier spelt two ways.
    const QString decomposed = QStringLiteral("e\u0301vent");
    const QString precomposed = QStringLiteral("\u00e9vent");
    struct Case {
        const char* name;
        QList<CalendarEventSnapshot> events;
        QStringList expected;
    };
    // An end equal to now counts as over, so "edge" goes. "backwards" ends 10 minutes ahead and is
    // still dropped, because its end lies before its start. "x" comes before both accented
    // spellings: composed, they begin with U+00E9, which follows x, while a raw comparison would
    // put the decomposed one first by its plain e.
    const Case cases[] = {
        {"empty", {}, {}},
        {"ended and ending now are gone, running stays ahead of later",
         {orderingEvent("later", 30, 60), orderingEvent("ended", -60, -1), orderingEvent("edge", -10, 0),
          orderingEvent("running", -30, 30)},
         {"running", "later"}},
        {"equal start: earlier end first", {orderingEvent("long", 5, 50), orderingEvent("brief", 5, 10)},
         {"brief", "long"}},
        {"occurrences of one event by start",
         {orderingEvent("weekly", 2 * 1440, 2 * 1440 + 30, "second"), orderingEvent("weekly", 60, 90, "first")},
         {"first", "second"}},
        {"equal start and end: identifier", {orderingEvent("m", 5, 10), orderingEvent("k", 5, 10)}, {"k", "m"}},
        {"equal in all three keep arrival order",
         {orderingEvent("same", 5, 10, "one"), orderingEvent("same", 5, 10, "two"),
          orderingEvent("same", 5, 10, "three")},
         {"one", "two", "three"}},
        {"canonically equivalent identifiers are equal, so arrival order holds",
         {orderingEvent(decomposed, 5, 10, "decomposed first"), orderingEvent(precomposed, 5, 10, "precomposed"),
          orderingEvent(QStringLiteral("x"), 5, 10, "x")},
         {"x", "decomposed first", "precomposed"}},
        {"the other way round",
         {orderingEvent(precomposed, 5, 10, "precomposed first"), orderingEvent(decomposed, 5, 10, "decomposed")},
         {"precomposed first", "decomposed"}},
        {"zero length in the future stays, backwards is dropped",
         {orderingEvent("backwards", 20, 10), orderingEvent("instant", 15, 15)}, {"instant"}},
        {"a second apart is not the same start",
         {[] {
              // The helper counts in minutes, so the extra second is added here. If starts were
              // compared by the minute, the identifiers would decide and "b" would come first.
              CalendarEventSnapshot e = orderingEvent("b", 5, 10);
              e.startDate = e.startDate.addSecs(1);
              return e;
          }(),
          orderingEvent("z", 5, 10)},
         {"z", "b"}},
        {"all day sorts by its own midnight start",
         {orderingEvent("timed", 60, 120), orderingEvent("holiday", -720, 720, {}, true)}, {"holiday", "timed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(NotchAgendaOrdering::upcoming(c.events, orderingNow)), c.expected);
    }
}
