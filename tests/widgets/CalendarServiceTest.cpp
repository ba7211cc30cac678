/*
 * Drives the calendar service against an in-memory store and checks when it reads, what it
 * publishes and which status texts it shows. A refresh starts reads on a worker and returns;
 * results arrive later, so tests wait for the flight to end before looking at the lists. Holding
 * the store keeps a read open, which lets a test stop the service, queue more refreshes or change
 * access in the middle of a flight, and read counters show whether the store was touched. Time
 * comes from a clock passed to the service, so ageing is simulated by moving a variable. Ordering
 * and equality of snapshots are also checked directly, without a service.
 */
#include "widgets/live/CalendarService.h"
#include "widgets/live/NotchAgendaOrdering.h"
#include "platform/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "platform/memory/MemoryCalendarStore.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <thread>

using namespace pierlane;
using Access = CalendarStore::Access;
using Kind = CalendarStore::Kind;

namespace {

// Nine in the morning makes the all-day offsets come out even: -540 minutes is midnight of the
// same day and 900 minutes is the next midnight.
const QDateTime kCalendarTestNow(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

// The id also serves as item identifier and title, so an expected order can be written as a list
// of ids. The offsets are not checked, which lets a case build an event that ends before it
// starts.
CalendarStore::Event calendarTestEvent(const QString& id, int startMinutes, int endMinutes, bool allDay = false)
{
    CalendarStore::Event event;
    event.eventIdentifier = id;
    event.calendarItemIdentifier = id;
    event.title = id;
    event.startDate = kCalendarTestNow.addSecs(startMinutes * 60);
    event.endDate = kCalendarTestNow.addSecs(endMinutes * 60);
    event.isAllDay = allDay;
    return event;
}

// The day falls in April 2026. Without a day the due date stays unset, which makes the reminder
// undated.
CalendarStore::Reminder calendarTestReminder(const QString& id, std::optional<int> dueDay)
{
    CalendarStore::Reminder reminder;
    reminder.calendarItemIdentifier = id;
    reminder.title = id;
    if (dueDay) {
        CalendarDateComponents due;
        due.year = 2026;
        due.month = 4;
        due.day = *dueDay;
        reminder.dueDateComponents = due;
    }
    return reminder;
}

// Gives each test a store, a clock that can be moved and a service wired to both. Declaration
// order matters: m_service comes last, so it is built after everything it is given and destroyed
// first, while the store, notifications and handoff still exist.
class CalendarServiceTest : public ::testing::Test {
protected:
    CalendarServiceTest()
        : m_store(std::make_shared<MemoryCalendarStore>())
        , m_service(m_handoff, m_notifications, m_store, [this] { return m_now; })
    {
    }

    // Runs before the fixture is destroyed. Without it, a test that leaves early through a failed
    // ASSERT would keep the store held while the service shuts down.
    void TearDown() override { m_store->release(); }

    // Waits until no read is under way or queued.
    bool settled()
    {
        // Both flags are needed: when a flight ends with another refresh queued, the first one
        // alone could turn false before the queued read has run.
        return testsupport::waitUntil([&] { return !m_service.refreshInFlight() && !m_service.refreshQueued(); });
    }

    // The service's clock reads m_now through the captured this, so the new time counts from its
    // next look at the clock.
    void advance(int seconds) { m_now = m_now.addSecs(seconds); }

    QDateTime m_now = kCalendarTestNow;
    AppNotifications m_notifications;
    std::shared_ptr<MemoryCalendarStore> m_store;
    PermissionSettingsHandoff m_handoff;
    CalendarService m_service;
};

TEST_F(CalendarServiceTest, StartsWithTheConnectTextsAndReadsNothing)
{
    // This store grants full access by default, as later tests show by reading without setting
    // any, and still the connect texts stand. Construction therefore neither reads nor reports
    // access; that begins with a refresh, a resume or a connect call.
    EXPECT_EQ(m_service.calendarStatus(), QStringLiteral("Connect Calendar"));
    EXPECT_EQ(m_service.reminderStatus(), QStringLiteral("Connect Reminders"));
    EXPECT_FALSE(m_service.isActive());
    EXPECT_FALSE(m_service.hasRefreshTimer());
    EXPECT_EQ(m_store->eventReads(), 0);
    EXPECT_EQ(m_store->reminderReads(), 0);
}

TEST_F(CalendarServiceTest, RefreshReadsWhatTheAccessAllows)
{
    struct Case {
        Access events;
        Access reminders;
        int pending;
        const char* calendarStatus;
        const char* reminderStatus;
        bool timer;
    };
    // A refresh starts one fetch for each kind with full access, so pending is 2, 1 or 0.
    // Undetermined access is left alone and keeps its connect text. The timer needs at least one
    // readable kind; with none, nothing is in flight even right after the call.
    const std::vector<Case> cases{
        {Access::full, Access::full, 2, "No upcoming events", "All caught up", true},
        {Access::full, Access::undetermined, 1, "No upcoming events", "Connect Reminders", true},
        {Access::undetermined, Access::full, 1, "Connect Calendar", "All caught up", true},
        {Access::blocked, Access::blocked, 0, "Add calendars to PierLane’s calendar folder", "Add calendars to PierLane’s calendar folder",
         false},
        {Access::undetermined, Access::undetermined, 0, "Connect Calendar", "Connect Reminders", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calendarStatus + std::string(" / ") + c.reminderStatus);
        auto store = std::make_shared<MemoryCalendarStore>();
        store->setAccess(Kind::events, c.events);
        store->setAccess(Kind::reminders, c.reminders);
        PermissionSettingsHandoff handoff;
        CalendarService service(handoff, m_notifications, store, [] { return kCalendarTestNow; });
        service.refresh();
        // Read before the event loop runs again, so no result can have been delivered yet and the
        // counts are still those set by refresh().
        EXPECT_EQ(service.pendingFetches(), c.pending);
        EXPECT_EQ(service.refreshInFlight(), c.pending > 0);
        EXPECT_EQ(service.refreshingCalendar(), c.events == Access::full);
        EXPECT_EQ(service.hasRefreshTimer(), c.timer);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !service.refreshInFlight(); }));
        EXPECT_EQ(service.calendarStatus(), QString::fromUtf8(c.calendarStatus));
        EXPECT_EQ(service.reminderStatus(), QString::fromUtf8(c.reminderStatus));
        EXPECT_EQ(store->eventReads(), c.events == Access::full ? 1 : 0);
        EXPECT_EQ(store->reminderReads(), c.reminders == Access::full ? 1 : 0);
        EXPECT_FALSE(service.refreshingCalendar());
    }
}

TEST_F(CalendarServiceTest, RefreshesDuringAFlightCollapseIntoOne)
{
    // With the store held the first read cannot finish, so all five calls below arrive while it is
    // in flight.
    m_store->hold();
    m_service.refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_store->eventReads() == 1; }));
    for (int i = 0; i < 5; ++i)
        m_service.refresh();
    EXPECT_TRUE(m_service.refreshQueued());
    // Taken after the five calls, while the first flight is still open. The queued refresh adds
    // exactly one, and the store ends at two reads of each kind; without collapsing there would be
    // six.
    const int generation = m_service.generation();
    m_store->release();
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_store->eventReads(), 2);
    EXPECT_EQ(m_store->reminderReads(), 2);
    EXPECT_EQ(m_service.generation(), generation + 1);
}

TEST_F(CalendarServiceTest, ResultsOfAStoppedFlightAreDropped)
{
    m_store->setEvents({calendarTestEvent(QStringLiteral("stale"), 10, 20)});
    m_store->hold();
    m_service.refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_store->eventReads() == 1; }));
    EXPECT_TRUE(m_service.refreshingCalendar());
    // stop() does not wait for the held read. It clears the flags at once and leaves the worker to
    // finish a read whose result no longer counts.
    m_service.stop();
    EXPECT_FALSE(m_service.refreshingCalendar()); // at once
    EXPECT_FALSE(m_service.refreshInFlight());
    EXPECT_FALSE(m_service.hasRefreshTimer());

    // Within a minute and with the same access, resuming reads nothing.
    advance(30);
    // The stopped flight still counts as the last refresh although its result never arrived, so at
    // 30 seconds resume() only brings the timer back.
    m_service.resume();
    EXPECT_FALSE(m_service.refreshInFlight());
    EXPECT_TRUE(m_service.hasRefreshTimer());

    // A later flight reads fresh events; the stale result, delivered first by
    // the serial worker, never reaches the published list.
    QList<QList<CalendarEventSnapshot>> published;
    QObject::connect(&m_service, &CalendarService::upcomingEventsChanged,
                     [&] { published.append(m_service.upcomingEvents()); });
    m_store->setEvents({calendarTestEvent(QStringLiteral("fresh"), 10, 20)});
    // Adds to the earlier 30 seconds, making 90 since the last refresh, which is over the
    // one-minute limit.
    advance(60);
    m_service.resume();
    m_store->release();
    ASSERT_TRUE(settled());
    // A single signal is the proof: publishing the stale result as well would have added a second
    // entry.
    ASSERT_EQ(published.size(), 1);
    ASSERT_EQ(published.front().size(), 1);
    EXPECT_EQ(published.front().front().identifier, QStringLiteral("fresh"));
}

TEST_F(CalendarServiceTest, ResumeReadsWhenTheDataIsOldOrTheAccessChanged)
{
    struct Case {
        const char* name;
        int secondsLater;
        std::optional<std::pair<Kind, Access>> accessChange;
        bool refreshes;
        bool timer;
    };
    // The age limit includes its edge: 59 seconds reads nothing, 60 does. A change of access
    // refreshes at any age. Revoking the calendar leaves no timer because reminders start out
    // undetermined here, so no readable kind remains.
    const std::vector<Case> cases{
        {"30 s, same access", 30, std::nullopt, false, true},
        {"59 s, same access", 59, std::nullopt, false, true},
        {"60 s", 60, std::nullopt, true, true},
        {"10 s, calendar revoked", 10, std::make_pair(Kind::events, Access::blocked), true, false},
        {"10 s, reminders granted", 10, std::make_pair(Kind::reminders, Access::full), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<MemoryCalendarStore>();
        store->setAccess(Kind::reminders, Access::undetermined);
        // Declared before the service, whose clock holds a reference to it.
        QDateTime now = kCalendarTestNow;
        PermissionSettingsHandoff handoff;
        CalendarService service(handoff, m_notifications, store, [&now] { return now; });
        service.resume(); // never refreshed: reads at once
        ASSERT_TRUE(testsupport::waitUntil([&] { return !service.refreshInFlight(); }));
        service.stop();
        const int reads = store->eventReads() + store->reminderReads();
        // Refreshes are counted apart from reads because a refresh without any access touches the
        // store not at all. The revoked case shows this: the count rises and lastRefresh() moves,
        // with nothing to fetch.
        const int refreshes = service.refreshCount();
        now = now.addSecs(c.secondsLater);
        if (c.accessChange)
            store->setAccess(c.accessChange->first, c.accessChange->second);
        service.resume();
        EXPECT_TRUE(service.isActive());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !service.refreshInFlight(); }));
        EXPECT_EQ(service.refreshCount() > refreshes, c.refreshes);
        EXPECT_EQ(service.lastRefresh() == now, c.refreshes);
        if (!c.refreshes) {
            EXPECT_EQ(store->eventReads() + store->reminderReads(), reads);
        }
        // The timer is back whenever some access remains.
        EXPECT_EQ(service.hasRefreshTimer(), c.timer);
    }
}

TEST_F(CalendarServiceTest, PublishesEventsInOrderAndTheNextTimedOne)
{
    // The order is by start, then end, then identifier: "short" and the two "same" events all
    // start at 30, "short" ends first, and "a-same" precedes "z-same" by name. "ended" finished a
    // minute ago and drops out.
    m_store->setEvents({
        calendarTestEvent(QStringLiteral("b-later"), 60, 120),
        calendarTestEvent(QStringLiteral("ended"), -61, -1),
        calendarTestEvent(QStringLiteral("z-same"), 30, 90),
        calendarTestEvent(QStringLiteral("running"), -30, 30),
        calendarTestEvent(QStringLiteral("a-same"), 30, 90),
        calendarTestEvent(QStringLiteral("short"), 30, 45),
        calendarTestEvent(QStringLiteral("today"), -540, 900, true),
    });
    m_service.refresh();
    ASSERT_TRUE(settled());
    QStringList order;
    for (const CalendarEventSnapshot& event : m_service.upcomingEvents())
        order << event.identifier;
    EXPECT_EQ(order, (QStringList{QStringLiteral("today"), QStringLiteral("running"), QStringLiteral("short"),
                                  QStringLiteral("a-same"), QStringLiteral("z-same"), QStringLiteral("b-later")}));
    ASSERT_TRUE(m_service.next().has_value());
    // The all-day event heads the list but is passed over here, since next() takes timed events
    // only. An event already running still qualifies.
    EXPECT_EQ(m_service.next()->identifier, QStringLiteral("running"));
    EXPECT_FALSE(m_service.dateOnly());
    EXPECT_EQ(m_service.calendarStatus(), QStringLiteral("Calendar connected"));
}

TEST_F(CalendarServiceTest, OnlyAllDayEventsLeaveTheDateAlone)
{
    m_store->setEvents({calendarTestEvent(QStringLiteral("holiday"), -540, 900, true)});
    m_service.refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_service.upcomingEvents().size(), 1);
    // The list holds the holiday while next() is empty. Status and dateOnly() follow next(), so
    // the text says there are no events although the list is not empty.
    EXPECT_FALSE(m_service.next().has_value());
    EXPECT_TRUE(m_service.dateOnly());
    EXPECT_EQ(m_service.calendarStatus(), QStringLiteral("No upcoming events"));
}

TEST_F(CalendarServiceTest, UpcomingOrderingRules)
{
    struct Case {
        const char* name;
        std::vector<CalendarStore::Event> events;
        QStringList expected;
    };
    // An event stays only while its end lies after now, so one that ends exactly now is gone. The
    // backwards event ends ten minutes ahead and would pass that test alone; it takes a separate
    // check that the end does not precede the start.
    const std::vector<Case> cases{
        {"ended a minute ago is gone, running stays",
         {calendarTestEvent(QStringLiteral("ended"), -30, -1), calendarTestEvent(QStringLiteral("running"), -1, 1)},
         {QStringLiteral("running")}},
        {"ends exactly now is gone", {calendarTestEvent(QStringLiteral("edge"), -10, 0)}, {}},
        {"equal start: earlier end first",
         {calendarTestEvent(QStringLiteral("long"), 5, 50), calendarTestEvent(QStringLiteral("brief"), 5, 10)},
         {QStringLiteral("brief"), QStringLiteral("long")}},
        {"equal start and end: smaller identifier first",
         {calendarTestEvent(QStringLiteral("m"), 5, 10), calendarTestEvent(QStringLiteral("k"), 5, 10)},
         {QStringLiteral("k"), QStringLiteral("m")}},
        {"ending before it starts is left out", {calendarTestEvent(QStringLiteral("backwards"), 20, 10)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only identifier and dates are copied, as the ordering needs nothing more. Calling it
        // directly keeps store, worker and access out of the result.
        QList<CalendarEventSnapshot> snapshots;
        for (const auto& event : c.events) {
            CalendarEventSnapshot snapshot;
            snapshot.identifier = event.eventIdentifier;
            snapshot.startDate = event.startDate;
            snapshot.endDate = event.endDate;
            snapshots << snapshot;
        }
        QStringList order;
        for (const auto& event : NotchAgendaOrdering::upcoming(snapshots, kCalendarTestNow))
            order << event.identifier;
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(CalendarServiceTest, PublishesTheTwentyEarliestRemindersUndatedLast)
{
    std::vector<CalendarStore::Reminder> reminders;
    // 25: five undated first in store order, then days 25 down to 6.
    for (int i = 0; i < 5; ++i)
        reminders.push_back(calendarTestReminder(QStringLiteral("undated-%1").arg(i), std::nullopt));
    for (int day = 25; day >= 6; --day)
        reminders.push_back(calendarTestReminder(QStringLiteral("day-%1").arg(day), day));
    m_store->setReminders(reminders);
    m_service.refresh();
    ASSERT_TRUE(settled());
    const QList<ReminderSnapshot> published = m_service.reminders();
    ASSERT_EQ(published.size(), 20);
    // Order follows the date, not the identifier: sorted as text, "day-10" would come before
    // "day-6".
    EXPECT_EQ(published.front().calendarItemIdentifier, QStringLiteral("day-6"));
    EXPECT_EQ(published.back().calendarItemIdentifier, QStringLiteral("day-25"));
    EXPECT_EQ(m_service.reminderStatus(), QStringLiteral("Reminders connected"));

    // With room left, the undated ones follow in store order.
    m_store->setReminders({calendarTestReminder(QStringLiteral("later"), std::nullopt),
                           calendarTestReminder(QStringLiteral("earlier"), std::nullopt),
                           calendarTestReminder(QStringLiteral("dated"), 9)});
    m_service.refresh();
    ASSERT_TRUE(settled());
    QStringList order;
    for (const auto& reminder : m_service.reminders())
        order << reminder.calendarItemIdentifier;
    EXPECT_EQ(order, (QStringList{QStringLiteral("dated"), QStringLiteral("later"), QStringLiteral("earlier")}));
}

TEST_F(CalendarServiceTest, CompletingAReminder)
{
    m_store->setReminders({calendarTestReminder(QStringLiteral("rent"), 1), calendarTestReminder(QStringLiteral("call"), 2)});
    m_service.refresh();
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_service.reminders().size(), 2);

    // The front is "rent", due on day 1. Completion is saved asynchronously, so the entry leaves
    // the list only some time after the call.
    m_service.complete(m_service.reminders().front());
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_service.reminders().size() == 1; }));
    EXPECT_TRUE(m_store->isCompleted(QStringLiteral("rent")));
    EXPECT_EQ(m_service.reminders().front().calendarItemIdentifier, QStringLiteral("call"));

    // A failed save keeps the list and says so.
    m_store->setCompleteFails(true);
    m_service.complete(m_service.reminders().front());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return m_service.reminderStatus() == QStringLiteral("Could not save reminder"); }));
    EXPECT_EQ(m_service.reminders().size(), 1);
    EXPECT_FALSE(m_store->isCompleted(QStringLiteral("call")));

    // Without full access (even merely undetermined) the list empties.
    m_store->setAccess(Kind::reminders, Access::undetermined);
    m_service.complete(m_service.reminders().front());
    // Checked without waiting, so complete() has to look at the access and empty the list before
    // it returns. The text is the folder one even for undetermined access, where a refresh would
    // show "Connect Reminders".
    EXPECT_TRUE(m_service.reminders().isEmpty());
    EXPECT_EQ(m_service.reminderStatus(), QStringLiteral("Add calendars to PierLane’s calendar folder"));
}

TEST_F(CalendarServiceTest, AccessLostDuringAReadEmptiesTheLists)
{
    m_store->setEvents({calendarTestEvent(QStringLiteral("x"), 10, 20)});
    m_store->setReminders({calendarTestReminder(QStringLiteral("r"), 1)});
    m_store->hold();
    m_service.refresh();
    // Waits until the worker is inside the read; changing the access earlier could keep the read
    // from starting and test something else.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_store->eventReads() == 1; }));
    m_store->setAccess(Kind::events, Access::blocked);
    m_store->setAccess(Kind::reminders, Access::blocked);
    m_store->release();
    ASSERT_TRUE(settled());
    // The store held one entry of each kind, so the lists are empty only because access is looked
    // at again when the results come back.
    EXPECT_TRUE(m_service.upcomingEvents().isEmpty());
    EXPECT_TRUE(m_service.reminders().isEmpty());
    EXPECT_EQ(m_service.calendarStatus(), QStringLiteral("Add calendars to PierLane’s calendar folder"));
    EXPECT_EQ(m_service.reminderStatus(), QStringLiteral("Add calendars to PierLane’s calendar folder"));
}

TEST_F(CalendarServiceTest, StoreProblemsArePublished)
{
    m_store->setProblems({QStringLiteral("Could not read “x.ics”: not a calendar file")});
    m_service.refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_service.storeProblems(), QStringList{QStringLiteral("Could not read “x.ics”: not a calendar file")});
    // The second refresh shows that the problems are replaced on each read and do not pile up.
    m_store->setProblems({});
    m_service.refresh();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(m_service.storeProblems().isEmpty());
}

TEST_F(CalendarServiceTest, EventsTheStoreLeftOutAreCountedInTheStatus)
{
    struct Case {
        const char* name;
        bool withTimedEvent;
        int omitted;
        const char* status;
    };
    // A count of omitted events takes precedence over both ordinary texts, whether or not
    // something is ahead, and the wording switches between singular and plural. The same service
    // runs through all rows, so each refresh has to overwrite the text of the row before.
    const std::vector<Case> cases{
        {"nothing left out, an event ahead", true, 0, "Calendar connected"},
        {"nothing left out, nothing ahead", false, 0, "No upcoming events"},
        {"one event left out", true, 1, "Occurrences of 1 event were left out"},
        {"three left out, nothing ahead", false, 3, "Occurrences of 3 events were left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty branch names its type so that both sides of the conditional are the same
        // vector type.
        m_store->setEvents(c.withTimedEvent ? std::vector{calendarTestEvent(QStringLiteral("a"), 30, 60)}
                                            : std::vector<CalendarStore::Event>{});
        m_store->setOmittedEvents(c.omitted);
        m_service.refresh();
        ASSERT_TRUE(settled());
        EXPECT_EQ(m_service.calendarStatus(), QString::fromUtf8(c.status));
        // What was read is still published.
        EXPECT_EQ(m_service.next().has_value(), c.withTimedEvent);
    }
}

TEST_F(CalendarServiceTest, ReleasingTheServiceEndsARunningRead)
{
    // A store of its own, because the fallback thread below shares ownership of it and releases it
    // independently of the fixture.
    auto store = std::make_shared<MemoryCalendarStore>();
    store->hold();
    auto service = std::make_unique<CalendarService>(m_handoff, m_notifications, store, [this] { return m_now; });
    service->refresh();
    // Stands before the thread is created: a failed ASSERT returns from the test, and destroying a
    // std::thread that was not joined ends the program.
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->eventReads() == 1; }));
    // Should the service forget to ask, the hold ends on its own later and
    // the count below tells.
    QSemaphore finished;
    std::thread fallback([store, &finished] {
        // Waits up to 20 seconds for the test to report that the service is gone. In the normal
        // run the permit arrives first and the release that follows has no read left to free.
        finished.tryAcquire(1, 20000);
        store->release();
    });
    service.reset(); // waits for the worker, whose read ends at the request
    // One interruption means the read ended because the service asked. Had it ended through the
    // fallback's release, the count would be 0.
    EXPECT_EQ(store->interruptions(), 1);
    finished.release();
    // The thread uses the semaphore by reference, so it has to end before that leaves scope.
    fallback.join();
}

TEST_F(CalendarServiceTest, NoticesRefreshOnlyWhileActive)
{
    struct Case {
        const char* name;
        std::function<void(MemoryCalendarStore&)> notice;
    };
    // The second notice goes through the notification centre shared with the fixture's own
    // service. Reads are counted on the local store, so that service cannot affect the result.
    const std::vector<Case> cases{
        {"store change", [](MemoryCalendarStore& store) { store.announceChange(); }},
        {"permissions", [this](MemoryCalendarStore&) {
             m_notifications.post(NotificationName::dockPermissionsChanged);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<MemoryCalendarStore>();
        PermissionSettingsHandoff handoff;
        CalendarService service(handoff, m_notifications, store, [] { return kCalendarTestNow; });
        c.notice(*store);
        // Without this wait a count of zero would prove nothing, since a debounced refresh could
        // still be on its way.
        testsupport::spinFor(CalendarService::storeChangeDebounceMs + 100); // let a debounce run out
        EXPECT_EQ(store->eventReads(), 0);
        service.refresh();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !service.refreshInFlight(); }));
        c.notice(*store);
        // The first read came from the explicit refresh, which also made the service active; the
        // notice has to bring the second.
        EXPECT_TRUE(testsupport::waitUntil([&] { return store->eventReads() == 2; }));
    }
}

TEST_F(CalendarServiceTest, ConnectingEachKind)
{
    // Calendar granted while inactive: only the status text changes.
    m_store->setAccess(Kind::events, Access::undetermined);
    m_store->setAccess(Kind::reminders, Access::undetermined);
    m_service.connectCalendar();
    m_service.connectCalendar(); // ignored while the first request is open
    // Read before the event loop can deliver the answer, so the first request is still open. The
    // repeated call leaves the store with a single request.
    EXPECT_TRUE(m_service.requestingCalendar());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_service.requestingCalendar(); }));
    EXPECT_EQ(m_store->requests(), 1);
    // This is the text for granted access with nothing ahead, shown although no event has been
    // read yet.
    EXPECT_EQ(m_service.calendarStatus(), QStringLiteral("No upcoming events"));
    EXPECT_FALSE(m_service.isActive());
    EXPECT_EQ(m_store->eventReads(), 0);

    // Reminders granted while inactive: the service becomes active and reads.
    m_service.connectReminders();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_service.requestingReminders(); }));
    EXPECT_TRUE(m_service.isActive());
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_store->reminderReads(), 1);
    EXPECT_EQ(m_service.reminderStatus(), QStringLiteral("All caught up"));
}

TEST_F(CalendarServiceTest, AnAccessRequestThatFailsShowsTheError)
{
    m_store->setAccess(Kind::events, Access::undetermined);
    // The answer is a refusal with an error text. That text takes the place of the connect prompt,
    // and no read follows.
    m_store->setRequestAnswer(Kind::events, {false, QStringLiteral("Could not create the calendar folder")});
    m_service.connectCalendar();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_service.requestingCalendar(); }));
    EXPECT_EQ(m_service.calendarStatus(), QStringLiteral("Could not create the calendar folder"));
    EXPECT_EQ(m_store->eventReads(), 0);
}

TEST_F(CalendarServiceTest, RemindersActionLabelFollowsTheAccess)
{
    const std::vector<std::pair<Access, QString>> cases{
        {Access::full, QStringLiteral("Refresh")},
        {Access::blocked, QStringLiteral("Open Calendar Folder")},
        {Access::undetermined, QStringLiteral("Connect Reminders…")},
    };
    for (const auto& [access, label] : cases) {
        // No refresh is needed between rows: the label is worked out from the store's current
        // access on each call.
        m_store->setAccess(Kind::reminders, access);
        EXPECT_EQ(m_service.remindersActionLabel(), label);
    }
    // The static form takes a permission status directly. Being allowed only to write counts like
    // blocked access, since reminders could not be read.
    EXPECT_EQ(CalendarService::remindersActionLabel(PermissionProvider::Status::writeOnly),
              QStringLiteral("Open Calendar Folder"));
}

TEST_F(CalendarServiceTest, MeetingLinkOfTheNextEvent)
{
    struct Case {
        const char* name;
        std::optional<QUrl> url;
        std::optional<QString> notes;
        std::optional<QString> location;
        std::optional<QUrl> expected;
    };
    // The event's own address wins if it is https, whatever the host. Otherwise the notes and then
    // the location are searched for a link to a known meeting host, and other links are skipped,
    // as with example.com before the Teams link. A host matches as itself or after a dot, so
    // acme.zoom.us counts and notzoom.us does not.
    const std::vector<Case> cases{
        {"own secure web address, any host", QUrl(QStringLiteral("https://intranet.example/page")), std::nullopt,
         std::nullopt, QUrl(QStringLiteral("https://intranet.example/page"))},
        {"app scheme falls back to the notes", QUrl(QStringLiteral("x-app://room/1")),
         QStringLiteral("Join: https://meet.google.com/abc-defg-hij thanks"), std::nullopt,
         QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"))},
        {"subdomain of a known host", std::nullopt, std::nullopt,
         QStringLiteral("https://acme.zoom.us/j/123"), QUrl(QStringLiteral("https://acme.zoom.us/j/123"))},
        {"same letters without the dot", std::nullopt, QStringLiteral("https://notzoom.us/j/1"), std::nullopt,
         std::nullopt},
        {"first known link in text order", std::nullopt,
         QStringLiteral("https://example.com then https://teams.microsoft.com/l/x"),
         QStringLiteral("https://webex.com/m"), QUrl(QStringLiteral("https://teams.microsoft.com/l/x"))},
        {"nothing to join", std::nullopt, QStringLiteral("Bring snacks"), QStringLiteral("Room 4"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<MemoryCalendarStore>();
        CalendarStore::Event event = calendarTestEvent(QStringLiteral("meet"), 10, 20);
        event.url = c.url;
        event.notes = c.notes;
        event.location = c.location;
        store->setEvents({event});
        PermissionSettingsHandoff handoff;
        CalendarService service(handoff, m_notifications, store, [] { return kCalendarTestNow; });
        // The link belongs to next(), so there is none until a refresh has delivered an event.
        EXPECT_FALSE(service.meetingURL().has_value()); // no next event yet
        service.refresh();
        ASSERT_TRUE(testsupport::waitUntil([&] { return service.next().has_value(); }));
        EXPECT_EQ(service.meetingURL(), c.expected);
    }
}

TEST(CalendarSnapshotEquality, EveryFieldCounts)
{
    CalendarEventSnapshot base;
    base.identifier = QStringLiteral("e");
    base.title = QStringLiteral("Caf\u00e9");
    base.startDate = kCalendarTestNow;
    base.endDate = kCalendarTestNow.addSecs(60);
    base.notes = QStringLiteral("n");
    base.location = QStringLiteral("l");
    base.url = QUrl(QStringLiteral("https://a.example"));

    // Both titles read the same but use different code points: one has a single accented letter,
    // the other an e followed by a combining accent. Equality has to compare normalised text, or a
    // mere change of encoding would look like a changed event.
    CalendarEventSnapshot decomposed = base;
    decomposed.title = QStringLiteral("Cafe\u0301"); // the same text, decomposed
    EXPECT_EQ(base, decomposed);

    // Each entry alters one field of a fresh copy, so a field left out of the comparison fails
    // under its own index. The end date moves by a single millisecond to show that dates are not
    // rounded.
    const std::vector<std::function<void(CalendarEventSnapshot&)>> changes{
        [](auto& s) { s.notes = QStringLiteral("other"); },
        [](auto& s) { s.location.reset(); },
        [](auto& s) { s.url = QUrl(QStringLiteral("https://b.example")); },
        [](auto& s) { s.title = QString(); }, // empty is not absent
        [](auto& s) { s.isAllDay = true; },
        [](auto& s) { s.endDate = s.endDate.addMSecs(1); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        CalendarEventSnapshot changed = base;
        changes[i](changed);
        EXPECT_FALSE(base == changed);
    }

    ReminderSnapshot reminder{QStringLiteral("r"), QStringLiteral("t"), std::nullopt, 1};
    ReminderSnapshot other = reminder;
    other.priority = 5;
    EXPECT_FALSE(reminder == other);
    other = reminder;
    CalendarDateComponents day;
    day.year = 2026;
    day.month = 1;
    day.day = 2;
    other.dueDateComponents = day;
    EXPECT_FALSE(reminder == other);
    // With the same date on both sides the two are equal again, so the components are compared by
    // value.
    reminder.dueDateComponents = day;
    EXPECT_EQ(reminder, other);
}

} // namespace
