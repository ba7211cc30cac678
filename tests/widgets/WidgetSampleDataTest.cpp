/*
 * Pins the fixed sample moment and sample event to exact instants, then checks how event snapshots
 * compare. The instants are tested both as epoch seconds and as wall times in several zones, so a
 * value that depends on the machine's local zone would fail. The equality test starts from the
 * sample event, alters copies of it and expects a difference for each altered field, while
 * respelled text and a changed zone stay equal.
 */
#include "widgets/WidgetSampleData.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

TEST(WidgetSampleData, TheSampleEventRunsFromHalfPastTenToElevenUtcOnTheSampleDay)
{
    const CalendarEventSnapshot& event = WidgetSampleData::event();
    // Epoch seconds do not depend on a zone: this is the sample moment 1790416800 plus 1800.
    EXPECT_EQ(event.startDate.toSecsSinceEpoch(), 1'790'418'600);
    EXPECT_EQ(event.endDate.toSecsSinceEpoch(), 1'790'420'400);
    EXPECT_EQ(event.startDate.toUTC(), QDateTime(QDate(2026, 9, 26), QTime(10, 30), Qt::UTC));
    // Half an hour after the sample moment, wherever it is read.
    const QTimeZone berlin("Europe/Berlin");
    // Berlin is on summer time in late September, two hours ahead of UTC, so 10:30 reads 12:30.
    EXPECT_EQ(event.startDate.toTimeZone(berlin).time(), QTime(12, 30));
    EXPECT_EQ(WidgetSampleData::date().toTimeZone(berlin).time(), QTime(12, 0));
    EXPECT_EQ(event.startDate.toTimeZone(berlin).date(), QDate(2026, 9, 26));
}

TEST(WidgetSampleData, TheSampleMomentIsTwentySixthSeptember2026AtTenUtc)
{
    const QDateTime date = WidgetSampleData::date();
    EXPECT_EQ(date.toSecsSinceEpoch(), 1'790'416'800);
    EXPECT_EQ(date.toUTC(), QDateTime(QDate(2026, 9, 26), QTime(10, 0), Qt::UTC));
    // An instant: in another zone the same moment reads another wall time.
    const QDateTime tokyo = date.toTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(tokyo.time(), QTime(19, 0));
    // QDateTime equality compares instants, so 19:00 in Tokyo equals 10:00 UTC.
    EXPECT_EQ(tokyo, date);
}

TEST(WidgetSampleData, TheSampleEventStartsHalfAnHourLaterAndLastsHalfAnHour)
{
    const CalendarEventSnapshot& event = WidgetSampleData::event();
    EXPECT_EQ(event.identifier, QStringLiteral("widget-sample"));
    EXPECT_EQ(event.title, std::optional<QString>(QStringLiteral("Design review")));
    EXPECT_EQ(WidgetSampleData::date().secsTo(event.startDate), 1800);
    EXPECT_EQ(event.startDate.secsTo(event.endDate), 1800);
    EXPECT_EQ(event.endDate.toUTC(), QDateTime(QDate(2026, 9, 26), QTime(11, 0), Qt::UTC));
    EXPECT_FALSE(event.isAllDay);
    // The optional fields must be absent, which the equality test below treats as different from
    // empty.
    EXPECT_FALSE(event.url.has_value());
    EXPECT_FALSE(event.notes.has_value());
    EXPECT_FALSE(event.location.has_value());
}

TEST(CalendarEventSnapshot, EqualityComparesEveryFieldAndTextsByCanonicalEquivalence)
{
    // A copy, so the edits below leave the shared sample as it was.
    const CalendarEventSnapshot sample = WidgetSampleData::event();
    CalendarEventSnapshot composed = sample;
    composed.title = QStringLiteral("Caf\u00E9");
    CalendarEventSnapshot decomposed = sample;
    decomposed.title = QStringLiteral("Cafe\u0301");
    // One title holds a single code point for the accented letter, the other a plain e and a
    // combining accent. A plain QString comparison would call them different.
    EXPECT_EQ(composed, decomposed);

    // The same instant in another zone is the same date.
    CalendarEventSnapshot zoned = sample;
    zoned.startDate = sample.startDate.toTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(zoned, sample);

    struct Case {
        const char* name;
        void (*change)(CalendarEventSnapshot&);
    };
    // Each entry changes a single field, so a field left out of the comparison shows up by name.
    // The start moves by one millisecond, which a comparison in whole seconds would miss.
    const std::vector<Case> differences{
        {"identifier", [](CalendarEventSnapshot& e) { e.identifier = QStringLiteral("other"); }},
        {"absent title", [](CalendarEventSnapshot& e) { e.title.reset(); }},
        {"empty title", [](CalendarEventSnapshot& e) { e.title = QString(); }},
        {"start", [](CalendarEventSnapshot& e) { e.startDate = e.startDate.addMSecs(1); }},
        {"end", [](CalendarEventSnapshot& e) { e.endDate = e.endDate.addSecs(60); }},
        {"all-day", [](CalendarEventSnapshot& e) { e.isAllDay = true; }},
        {"url", [](CalendarEventSnapshot& e) { e.url = QUrl(QStringLiteral("https://example.org")); }},
        {"notes", [](CalendarEventSnapshot& e) { e.notes = QString(); }},
        {"location", [](CalendarEventSnapshot& e) { e.location = QStringLiteral("Room 4"); }},
    };
    for (const Case& c : differences) {
        SCOPED_TRACE(c.name);
        CalendarEventSnapshot changed = sample;
        c.change(changed);
        // Calls the equality operator itself instead of relying on the inequality form.
        EXPECT_FALSE(changed == sample);
    }

    // An absent text is not an empty one.
    CalendarEventSnapshot absent = sample;
    absent.location.reset();
    CalendarEventSnapshot empty = sample;
    empty.location = QString();
    EXPECT_FALSE(absent == empty);
}
