/*
 * Checks how a calendar tile turns one event, a fixed time and a tile size into heading, time
 * text, colours and layout, and how its host swaps that tile for a status text. The face tests
 * describe an event as minute offsets from a fixed noon, pin the face to US English and UTC, and
 * read its getters back, so the expected texts do not depend on the machine's settings. The host
 * tests cover a real service over an in-memory store, whose refresh finishes later and has to be
 * waited for, and a preview that has no service at all.
 */
#include "widgets/CalendarEventFace.h"
#include "platform/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "widgets/CalendarEventFaceHost.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"
#include "platform/memory/MemoryCalendarStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Offsets from twelve hours back to just under twelve hours ahead stay on 26 September, so a case
// reaches another day only through a larger offset such as 24 * 60.
const QDateTime kFaceNoon(QDate(2026, 9, 26), QTime(12, 0), QTimeZone::utc());

// Offsets count minutes from kFaceNoon and may be negative or equal: (-30, 30) runs from 11:30 to
// 12:30 and is under way at noon. Passing std::nullopt as the title gives an event with no title
// at all, which differs from an empty one.
CalendarEventSnapshot faceTestEvent(qint64 startMinutes, qint64 endMinutes, bool allDay = false,
                                    std::optional<QString> title = QStringLiteral("Design review"))
{
    CalendarEventSnapshot event;
    event.identifier = QStringLiteral("e");
    event.title = std::move(title);
    event.startDate = kFaceNoon.addSecs(startMinutes * 60);
    event.endDate = kFaceNoon.addSecs(endMinutes * 60);
    event.isAllDay = allDay;
    return event;
}

// The metrics give the height first, so {80, 220} is 80 high and 220 wide. Locale and zone are set
// here because texts such as "2:00 PM" hold for this pair only; a test that needs another locale
// sets it again on the returned face.
std::unique_ptr<CalendarEventFace> makeFaceForTest(const CalendarEventSnapshot& event, WidgetMetrics metrics,
                                                   bool sample = false, QDateTime now = kFaceNoon)
{
    auto face = std::make_unique<CalendarEventFace>(event, now, metrics, sample);
    face->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    face->setTimeZone(QTimeZone::utc());
    return face;
}

TEST(CalendarEventFace, HeadingAndTimeTexts)
{
    struct Case {
        const char* name;
        CalendarEventSnapshot event;
        WidgetMetrics metrics;
        bool sample;
        const char* heading;
        const char* time;
    };
    // Ends at the next midnight, so it contains noon just as multiDay does. The two differ in the
    // day they start on, and that decides between "Today" and "Happening now".
    const CalendarEventSnapshot todayAllDay{QStringLiteral("d"), QStringLiteral("Holiday"),
                                            QDateTime(QDate(2026, 9, 26), QTime(0, 0), QTimeZone::utc()),
                                            QDateTime(QDate(2026, 9, 27), QTime(0, 0), QTimeZone::utc()), true,
                                            std::nullopt, std::nullopt, std::nullopt};
    const CalendarEventSnapshot multiDay{QStringLiteral("m"), QStringLiteral("Trip"),
                                         QDateTime(QDate(2026, 9, 25), QTime(0, 0), QTimeZone::utc()),
                                         QDateTime(QDate(2026, 9, 28), QTime(0, 0), QTimeZone::utc()), true,
                                         std::nullopt, std::nullopt, std::nullopt};
    // The sample runs from 50 hours before noon (10:00 AM two days earlier) to 33 hours 20 minutes
    // before it (2:40 AM), and a sample keeps its own heading although those dates are past.
    // Widths 209 and 210 sit on either side of the limit for the range: one shows the start alone,
    // the other start and end. An event ending exactly at noon no longer counts as running.
    const std::vector<Case> cases{
        {"sample whatever the dates", faceTestEvent(-3000, -2000), {80, 220}, true, "Sample calendar", "10:00 AM – 2:40 AM"},
        {"all-day today", todayAllDay, {80, 220}, false, "Today", "All day"},
        {"multi-day all-day that began yesterday", multiDay, {80, 220}, false, "Happening now", "All day"},
        {"running", faceTestEvent(-30, 30), {80, 220}, false, "Happening now", "11:30 AM – 12:30 PM"},
        {"later today", faceTestEvent(120, 180), {80, 209}, false, "Up next", "2:00 PM"},
        {"tomorrow", faceTestEvent(24 * 60, 25 * 60), {80, 210}, false, "Sep 27", "12:00 PM – 1:00 PM"},
        {"at its exact end", faceTestEvent(-60, 0), {80, 100}, false, "Up next", "11:00 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto face = makeFaceForTest(c.event, c.metrics, c.sample);
        EXPECT_EQ(face->heading(), QString::fromUtf8(c.heading));
        EXPECT_EQ(face->time(), QString::fromUtf8(c.time));
        // The spoken name is compared with the getters rather than with literals, so it has to
        // stay in step with the visible heading, title and time.
        EXPECT_EQ(face->accessibleName(), face->heading() + QStringLiteral(". ") + face->displayTitle()
                                              + QStringLiteral(". ") + face->time());
    }
}

TEST(CalendarEventFace, TimesShowHoursAndMinutesUnderEveryLocale)
{
    // The C locale's short time form carries seconds; the face never shows them.
    const struct {
        QLocale locale;
        int startMinutes;
        const char* time;
    } cases[] = {
        {QLocale::c(), 125, "14:05 \u2013 15:05"},
        {QLocale(QStringLiteral("de_DE")), 125, "14:05 \u2013 15:05"},
        {QLocale(QStringLiteral("fr_CA")), 125, "14 h 05 \u2013 15 h 05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        CalendarEventSnapshot event = faceTestEvent(c.startMinutes, c.startMinutes + 60);
        // Seventeen odd seconds make a leak visible: a format with seconds would give 14:05:17
        // instead of 14:05.
        event.startDate = event.startDate.addSecs(17);
        event.endDate = event.endDate.addSecs(17);
        auto face = makeFaceForTest(event, {80, 220});
        face->setLocale(c.locale);
        EXPECT_EQ(face->time(), QString::fromUtf8(c.time));
    }
}

TEST(CalendarEventFace, UntitledEvents)
{
    // The first value holds no string, the second holds an empty one; both must end in the same
    // placeholder.
    for (const std::optional<QString>& title : {std::optional<QString>(), std::optional<QString>(QString())}) {
        auto face = makeFaceForTest(faceTestEvent(120, 180, false, title), {40, 150});
        EXPECT_EQ(face->displayTitle(), QStringLiteral("Untitled event"));
        EXPECT_EQ(face->accessibleName(), QStringLiteral("Up next. Untitled event. 2:00 PM"));
    }
}

TEST(CalendarEventFace, LayoutBySize)
{
    struct Case {
        const char* name;
        CalendarEventSnapshot event;
        WidgetMetrics metrics;
        bool large;
        int titleSize;
        double spacing;
        bool progress;
    };
    // Large needs a height of at least 70 and a width of at least 170, so each of the first two
    // rows misses by one. The title size follows the height alone: 12 at 70 high even when the
    // tile is not large, 11 at 69. A progress line also needs a timed event that is still running,
    // which leaves out the zero-length one, whose fraction would divide by zero.
    const std::vector<Case> cases{
        {"70 high, 169 wide", faceTestEvent(-30, 30), {70, 169}, false, 12, 3, false},
        {"69 high, 300 wide", faceTestEvent(-30, 30), {69, 300}, false, 11, 3, false},
        {"large and running", faceTestEvent(-30, 30), {70, 170}, true, 12, 5, true},
        {"large, all-day running", faceTestEvent(-30, 30, true), {80, 220}, true, 12, 5, false},
        {"large, at its end", faceTestEvent(-60, 0), {80, 220}, true, 12, 5, false},
        {"large, zero length", faceTestEvent(0, 0), {80, 220}, true, 12, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto face = makeFaceForTest(c.event, c.metrics);
        EXPECT_EQ(face->isLarge(), c.large);
        EXPECT_EQ(face->showsHeading(), c.large);
        EXPECT_EQ(face->titlePixelSize(), c.titleSize);
        EXPECT_EQ(face->rowSpacing(), c.spacing);
        EXPECT_EQ(face->showsProgress(), c.progress);
    }
}

TEST(CalendarEventFace, ColoursAndProgress)
{
    // Fifteen of sixty minutes have passed at noon, hence the fraction 0.25.
    auto running = makeFaceForTest(faceTestEvent(-15, 45), {80, 220});
    EXPECT_EQ(running->accentColor(), WidgetStyle::green());
    EXPECT_EQ(running->timeColor(), WidgetStyle::green());
    EXPECT_DOUBLE_EQ(running->elapsedFraction(), 0.25);

    // At the exact end: no longer happening, orange dot, quiet time.
    auto ended = makeFaceForTest(faceTestEvent(-60, 0), {80, 220});
    EXPECT_FALSE(ended->happeningNow());
    EXPECT_EQ(ended->accentColor(), WidgetStyle::orange());
    EXPECT_EQ(ended->timeColor(), WidgetStyle::secondary(true));

    // An all-day event running now has a green time but no progress line.
    auto allDay = makeFaceForTest(faceTestEvent(-60, 600, true), {80, 220});
    EXPECT_EQ(allDay->timeColor(), WidgetStyle::green());
    EXPECT_FALSE(allDay->showsProgress());

    // Drawing paints something in every state.
    for (CalendarEventFace* face : {running.get(), ended.get(), allDay.get()}) {
        // The size repeats the metrics {80, 220} with the width first, as QWidget expects. grab()
        // renders without showing a window, so the paint code runs for each of the three states.
        face->resize(220, 80);
        const QImage image = face->grab().toImage();
        EXPECT_FALSE(image.isNull());
    }
}

TEST(CalendarEventFaceHost, FollowsTheServicesNextEventAndShowsTheStatusWithoutOne)
{
    auto store = std::make_shared<MemoryCalendarStore>();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CalendarStore::Event event;
    event.eventIdentifier = QStringLiteral("next");
    event.title = QStringLiteral("Planning");
    event.startDate = now.addSecs(3600);
    event.endDate = now.addSecs(7200);
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    // Store data, service and host share one captured instant, so the event stays exactly an hour
    // ahead however long the test takes.
    CalendarService service(handoff, notifications, store, [now] { return now; });
    CalendarEventFaceHost host(&service, {80, 220}, false);
    host.setClock([now] { return now; });
    // Before the first refresh there is no event to show, so the host has no face and falls back
    // to the service's status text.
    EXPECT_EQ(host.face(), nullptr);
    EXPECT_EQ(host.statusText(), QStringLiteral("Connect Calendar"));

    store->setEvents({event});
    service.refresh();
    // Has to be an ASSERT: the next lines dereference the face, which appears only once the read
    // has been delivered.
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.face() != nullptr; }));
    EXPECT_EQ(host.face()->displayTitle(), QStringLiteral("Planning"));
    EXPECT_TRUE(host.statusText().isEmpty());
    EXPECT_TRUE(host.accessibleName().contains(QStringLiteral("Planning")));

    store->setEvents({});
    service.refresh();
    // The host drops its face when the last event goes, so a face pointer must not be kept across
    // a refresh.
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.face() == nullptr; }));
    EXPECT_EQ(host.statusText(), QStringLiteral("No upcoming events"));
}

TEST(CalendarEventFaceHost, APreviewShowsTheSampleEvent)
{
    // A preview gets no service, so the face has to be there straight from the constructor,
    // without any wait.
    CalendarEventFaceHost host(nullptr, {80, 220}, true);
    ASSERT_NE(host.face(), nullptr);
    EXPECT_EQ(host.face()->heading(), QStringLiteral("Sample calendar"));
    EXPECT_EQ(host.face()->displayTitle(), QStringLiteral("Design review"));
}

} // namespace
