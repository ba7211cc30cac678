/*
 * Turns the calendar store's events and reminders into published values on the main thread, and
 * asks for access to them. A refresh reads the access of both kinds, blanks the kinds it may not
 * read and submits one worker job for each of the others. Each job carries the refresh's
 * generation back to an apply step, which checks the access again, publishes the result and counts
 * the fetch as done. When the last fetch is counted, a refresh queued in the meantime starts. The
 * worker jobs touch only what they captured, never the service's members, so all the state here
 * needs no lock. Access requests travel over the same worker but are not tied to a generation.
 */
#include "widgets/live/CalendarService.h"

#include "widgets/live/NotchAgendaOrdering.h"

#include "foundation/SerialWorker.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace pierlane {

namespace {

// Reduces the provider's states to the three the service acts on. Write-only counts as blocked
// because the service has to read; whatever the switch does not name, not determined included, can
// still be asked for.
CalendarStore::Access calendarAccessFromStatus(PermissionProvider::Status status)
{
    switch (status) {
    case PermissionProvider::Status::authorized: return CalendarStore::Access::full;
    case PermissionProvider::Status::restricted:
    case PermissionProvider::Status::denied:
    case PermissionProvider::Status::writeOnly: return CalendarStore::Access::blocked;
    default: return CalendarStore::Access::undetermined;
    }
}

CalendarEventSnapshot calendarSnapshotOf(const CalendarStore::Event& event)
{
    CalendarEventSnapshot snapshot;
    snapshot.identifier = event.eventIdentifier.isEmpty() ? event.calendarItemIdentifier : event.eventIdentifier;
    snapshot.title = event.title;
    snapshot.startDate = event.startDate;
    snapshot.endDate = event.endDate;
    snapshot.isAllDay = event.isAllDay;
    snapshot.url = event.url;
    snapshot.notes = event.notes;
    snapshot.location = event.location;
    return snapshot;
}

ReminderSnapshot calendarSnapshotOf(const CalendarStore::Reminder& reminder)
{
    // Filled by position, so the order here must follow the field order of ReminderSnapshot.
    return ReminderSnapshot{reminder.calendarItemIdentifier, reminder.title, reminder.dueDateComponents,
                            reminder.priority};
}

// What one event job hands from the worker to applyEvents(). `omittedEvents` travels apart from
// `problems` because it ends up in the status line, not in the problem list.
struct CalendarEventRead {
    QList<CalendarEventSnapshot> events;
    QStringList problems;
    int omittedEvents = 0;
};

// The calendar's status when the store could not read every event in full.
QString calendarOmittedStatus(int events)
{
    return events == 1 ? QStringLiteral("Occurrences of 1 event were left out")
                       : QStringLiteral("Occurrences of %1 events were left out").arg(QString::number(events));
}
struct CalendarReminderRead {
    QList<ReminderSnapshot> reminders;
    QStringList problems;
};

// The hosts of the meeting services whose links join a meeting: Zoom, Google
// Meet, Teams for work, Teams for personal accounts, Webex.
const QStringList& calendarMeetingHosts()
{
    // Bare host names in lower case without a leading dot: meetingURL() compares them whole and
    // adds the dot itself to match subdomains.
    static const QStringList hosts{QStringLiteral("zoom.us"), QStringLiteral("meet.google.com"),
                                   QStringLiteral("teams.microsoft.com"), QStringLiteral("teams.live.com"),
                                   QStringLiteral("webex.com")};
    return hosts;
}

} // namespace

// The empty pointer is spelled with its type so that the call picks the provider overload; the
// store overload takes a shared_ptr as well.
CalendarService::CalendarService(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                 QObject* parent)
    : CalendarService(handoff, notifications, std::shared_ptr<PermissionProvider>(), parent)
{
}

// Leaves m_store null, which makes accessOf() ask the provider, and m_clock empty, which makes
// now() use the system clock.
CalendarService::CalendarService(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                 std::shared_ptr<PermissionProvider> provider, QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_notifications(notifications)
    , m_provider(std::move(provider))
{
    setup();
}

CalendarService::CalendarService(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                                 std::shared_ptr<CalendarStore> store, Clock clock, QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_notifications(notifications)
    , m_store(std::move(store))
    , m_clock(std::move(clock))
{
    setup();
}

// Has to be defined where SerialWorker is a complete type, since destroying the unique_ptr member
// deletes it; the header only declares the class.
CalendarService::~CalendarService()
{
    // A read still running ends early, so that the worker, which waits for
    // it, lets the application quit at once.
    if (m_store && m_worker)
        m_store->interruptReads();
}

// Runs from the constructor bodies, when m_store already has its final value, because the store's
// signal is connected only if there is a store.
void CalendarService::setup()
{
    // Each notice refreshes only while the service is wanted.
    m_storeChangeDebounce.setSingleShot(true);
    // Starting a running timer restarts it, so a burst of changes gives one refresh after the last
    // of them: changes at 0, 100 and 250 ms refresh once at about 550 ms.
    m_storeChangeDebounce.setInterval(storeChangeDebounceMs);
    connect(&m_storeChangeDebounce, &QTimer::timeout, this, [this] {
        if (m_active)
            refresh();
    });
    if (m_store)
        connect(m_store.get(), &CalendarStore::changed, &m_storeChangeDebounce, qOverload<>(&QTimer::start));
    connect(&m_notifications, &AppNotifications::posted, this, [this](const QString& name) {
        if (name == NotificationName::dockPermissionsChanged && m_active)
            refresh();
    });
    // qApp is null when no application object exists; the service then simply does without
    // refreshes on activation.
    if (qApp) {
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && m_active)
                refresh();
        });
    }
}

QDateTime CalendarService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Creates and starts the worker on first use, so a service that never reads or asks has none. This
// is why the destructor tests m_worker as well as m_store.
SerialWorker& CalendarService::worker()
{
    if (!m_worker) {
        m_worker = std::make_unique<SerialWorker>();
        m_worker->begin();
    }
    return *m_worker;
}

// A store takes precedence over the provider. The answer is asked for anew on each call and not
// cached, which lets the apply steps notice access that changed during a read.
CalendarService::Access CalendarService::accessOf(CalendarStore::Kind kind) const
{
    if (m_store)
        return m_store->access(kind);
    if (!m_provider)
        return Access::undetermined;
    return calendarAccessFromStatus(kind == CalendarStore::Kind::events ? m_provider->calendar()
                                                                        : m_provider->reminders());
}

CalendarService::Access CalendarService::calendarAccess() const
{
    return accessOf(CalendarStore::Kind::events);
}

CalendarService::Access CalendarService::remindersAccess() const
{
    return accessOf(CalendarStore::Kind::reminders);
}

// Like the setters below, it returns early on an equal value, so a periodic refresh that finds
// nothing new emits nothing. On a change the value is stored first, then its own signal is
// emitted, then changed().
void CalendarService::setCalendarStatus(const QString& status)
{
    if (status == m_calendarStatus)
        return;
    m_calendarStatus = status;
    emit calendarStatusChanged();
    emit changed();
}

void CalendarService::setReminderStatus(const QString& status)
{
    if (status == m_reminderStatus)
        return;
    m_reminderStatus = status;
    emit reminderStatusChanged();
    emit changed();
}

void CalendarService::setDateOnly(bool dateOnly)
{
    if (dateOnly == m_dateOnly)
        return;
    m_dateOnly = dateOnly;
    emit dateOnlyChanged(m_dateOnly);
    emit changed();
}

void CalendarService::setRequestingReminders(bool requesting)
{
    if (requesting == m_requestingReminders)
        return;
    m_requestingReminders = requesting;
    emit requestingRemindersChanged(requesting);
    emit changed();
}

void CalendarService::setRequestingCalendar(bool requesting)
{
    if (requesting == m_requestingCalendar)
        return;
    m_requestingCalendar = requesting;
    emit requestingCalendarChanged(requesting);
    emit changed();
}

void CalendarService::setRefreshingCalendar(bool refreshing)
{
    if (refreshing == m_refreshingCalendar)
        return;
    m_refreshingCalendar = refreshing;
    emit refreshingCalendarChanged(refreshing);
    emit changed();
}

// The list and the next event are compared and announced separately, so changed() may be emitted
// twice. A slot on upcomingEventsChanged() still reads the previous next(); nextChanged() follows
// once that is replaced.
void CalendarService::setUpcoming(QList<CalendarEventSnapshot> events, std::optional<CalendarEventSnapshot> next)
{
    if (events != m_upcomingEvents) {
        m_upcomingEvents = std::move(events);
        emit upcomingEventsChanged();
        emit changed();
    }
    if (next != m_next) {
        m_next = std::move(next);
        emit nextChanged();
        emit changed();
    }
}

// Order counts in the comparison: the same reminders in another sequence are published as a
// change.
void CalendarService::setReminderList(QList<ReminderSnapshot> reminders)
{
    if (reminders == m_reminders)
        return;
    m_reminders = std::move(reminders);
    emit remindersChanged();
    emit changed();
}

void CalendarService::setStoreProblems(const QStringList& problems)
{
    if (problems == m_storeProblems)
        return;
    m_storeProblems = problems;
    emit storeProblemsChanged();
    emit changed();
}

// Used when events may not be read. `dateOnly` goes to false here, as it is meant to say that a
// read found no timed event, which is not known without access.
void CalendarService::clearEvents()
{
    setDateOnly(false);
    setUpcoming({}, std::nullopt);
}

// Maps the store's three states back to provider states. With a store, blocked is reported as
// denied, so restricted and write-only can come only from a provider.
PermissionProvider::Status CalendarService::remindersAuthorization() const
{
    if (!m_store)
        return m_provider ? m_provider->reminders() : PermissionProvider::Status::notDetermined;
    switch (m_store->access(CalendarStore::Kind::reminders)) {
    case Access::full: return PermissionProvider::Status::authorized;
    case Access::blocked: return PermissionProvider::Status::denied;
    case Access::undetermined: break;
    }
    return PermissionProvider::Status::notDetermined;
}

QString CalendarService::remindersActionLabel(PermissionProvider::Status status)
{
    switch (status) {
    case PermissionProvider::Status::authorized: return QStringLiteral("Refresh");
    case PermissionProvider::Status::restricted:
    case PermissionProvider::Status::denied:
    case PermissionProvider::Status::writeOnly: return QStringLiteral("Open Calendar Folder");
    default: return QStringLiteral("Connect Reminders…");
    }
}

QString CalendarService::remindersActionLabel() const
{
    return remindersActionLabel(remindersAuthorization());
}

std::optional<QUrl> CalendarService::meetingURL() const
{
    if (!m_next)
        return std::nullopt;
    // The event's own address is taken on its scheme alone, without a look at the known hosts. Any
    // other scheme falls through to the search in the texts.
    if (m_next->url) {
        const QString scheme = m_next->url->scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            return m_next->url;
    }
    // Notes go before the location, so a meeting link in the notes wins over one in the location.
    // The joining space keeps a link that ends the notes from running into the location.
    QStringList parts;
    if (m_next->notes)
        parts << *m_next->notes;
    if (m_next->location)
        parts << *m_next->location;
    const QString text = parts.join(QLatin1Char(' '));
    // Links written out with a web scheme, in text order.
    static const QRegularExpression link(QStringLiteral(R"((?i)\bhttps?://[^\s<>"']+)"));
    // A match ends at white space, a quote or an angle bracket, so a link inside an HTML attribute
    // comes out without its markup. Links that do not parse strictly, or lead to unknown hosts,
    // are passed over and the search goes on.
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QUrl url(it.next().captured(0), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        const QString host = url.host();
        for (const QString& known : calendarMeetingHosts()) {
            // The dot in front of the suffix makes it match whole labels: a subdomain of zoom.us
            // is accepted, while notzoom.us is not. QUrl gives the host in lower case, so capitals
            // in the text do not matter.
            if (host == known || host.endsWith(QLatin1Char('.') + known))
                return url;
        }
    }
    return std::nullopt;
}

void CalendarService::resume()
{
    ++m_resumeCount;
    m_active = true;
    const QDateTime at = now();
    // stop() leaves m_lastRefresh alone, so a short pause does not force a read: resuming 20 s
    // after the last refresh gives 20000 < 60000 and goes on to the access check. An invalid time
    // means no refresh has been made yet.
    if (!m_lastRefresh.isValid() || m_lastRefresh.msecsTo(at) >= refreshIntervalMs) {
        refresh();
        return;
    }
    // Even within the minute, a kind that gained or lost full access since the last refresh makes
    // the published data outdated, so it is read again. Otherwise only the timer that stop()
    // dropped has to come back.
    const bool calendarFull = calendarAccess() == Access::full;
    const bool remindersFull = remindersAccess() == Access::full;
    if (calendarFull == m_lastCalendarAccess && remindersFull == m_lastReminderAccess)
        ensureTimer();
    else
        refresh();
}

// Also makes the service active, so a direct call works without resume(). The call is counted even
// when it is only queued behind a running read.
void CalendarService::refresh()
{
    ++m_refreshCount;
    m_active = true;
    if (m_refreshInFlight) {
        m_refreshQueued = true;
        return;
    }
    m_refreshInFlight = true;
    m_refreshQueued = false;
    const QDateTime at = now();
    // Stamped when the read starts, not when it ends; resume() measures the age of the data from
    // here.
    m_lastRefresh = at;
    const int generation = ++m_generation;

    const Access events = calendarAccess();
    const Access reminders = remindersAccess();
    const bool calendarFull = events == Access::full;
    const bool remindersFull = reminders == Access::full;
    // Raised only if an event job will follow, because applyEvents() is what lowers it again.
    setRefreshingCalendar(calendarFull);
    m_lastCalendarAccess = calendarFull;
    m_lastReminderAccess = remindersFull;

    // Without full access the old events are withdrawn at once instead of waiting for a job. The
    // status tells a refusal from access that can still be asked for.
    if (!calendarFull) {
        clearEvents();
        m_eventProblems.clear();
        setCalendarStatus(events == Access::blocked ? calendarRefusedStatus : QStringLiteral("Connect Calendar"));
    }
    if (!remindersFull) {
        setReminderList({});
        m_reminderProblems.clear();
        setReminderStatus(reminders == Access::blocked ? remindersRefusedStatus
                                                       : QStringLiteral("Connect Reminders"));
    }
    // A kind that is about to be read keeps the problems of its previous read until the new result
    // is applied.
    setStoreProblems(m_eventProblems + m_reminderProblems);

    m_pendingFetches = 0;
    QPointer<CalendarService> self(this);
    // The jobs hold their own reference to the store, so it outlives them even if the service is
    // destroyed first. The result callbacks check the QPointer for the same case.
    std::shared_ptr<CalendarStore> store = m_store;
    if (calendarFull) {
        // Counted before the job is submitted; with both kinds readable the count reaches 2 and
        // fetchDone() brings it back to 0.
        ++m_pendingFetches;
        const QDateTime from = at;
        // Elapsed seconds from now, 7 × 86400 = 604800, not seven calendar days, so the window
        // ends in the middle of a day unless it starts at midnight.
        const QDateTime to = at.addSecs(windowSeconds);
        worker().submit(
            [store, from, to] {
                CalendarEventRead read;
                if (!store)
                    return read;
                CalendarStore::EventFetch fetch = store->events(from, to);
                read.problems = fetch.problems;
                read.omittedEvents = fetch.omittedEvents;
                read.events.reserve(qsizetype(fetch.events.size()));
                for (const CalendarStore::Event& event : fetch.events) {
                    // An event the store cannot place in time is left out.
                    if (event.startDate.isValid() && event.endDate.isValid())
                        read.events.append(calendarSnapshotOf(event));
                }
                // Ordered here, off the main thread; applying them orders
                // again at that instant, which costs little on a sorted list.
                read.events = NotchAgendaOrdering::upcoming(std::move(read.events), from);
                return read;
            },
            [self, generation](CalendarEventRead read) {
                if (self)
                    self->applyEvents(generation, std::move(read.events), std::move(read.problems),
                                      read.omittedEvents);
            });
    }
    if (remindersFull) {
        ++m_pendingFetches;
        worker().submit(
            [store] {
                CalendarReminderRead read;
                if (!store)
                    return read;
                CalendarStore::ReminderFetch fetch = store->incompleteReminders();
                read.problems = fetch.problems;
                // Sorts pairs of due instant and pointer, so the reminders themselves are not
                // moved. The pointers refer into `fetch`, which must stay unchanged until the
                // copies below are made.
                std::vector<std::pair<QDateTime, const CalendarStore::Reminder*>> byDue;
                byDue.reserve(fetch.reminders.size());
                for (const CalendarStore::Reminder& reminder : fetch.reminders) {
                    std::optional<QDateTime> due;
                    if (reminder.dueDateComponents)
                        due = reminder.dueDateComponents->instant();
                    byDue.emplace_back(due.value_or(QDateTime()), &reminder);
                }
                // Undated reminders (an invalid instant) count as due at the
                // distant future: after every dated one, in store order.
                std::stable_sort(byDue.begin(), byDue.end(), [](const auto& a, const auto& b) {
                    // Two undated reminders compare as equal, which the sort needs for a
                    // consistent order. In store order, A undated, B due 5 May, C undated and D
                    // due 3 May become D, B, A, C.
                    if (!a.first.isValid() || !b.first.isValid())
                        return a.first.isValid() && !b.first.isValid();
                    return a.first < b.first;
                });
                // The limit applies after sorting, so the reminders due first are kept: of 25, the
                // 5 at the end of the order are dropped, undated ones before dated ones.
                for (const auto& entry : byDue) {
                    if (read.reminders.size() >= maximumReminders)
                        break;
                    read.reminders.append(calendarSnapshotOf(*entry.second));
                }
                return read;
            },
            [self, generation](CalendarReminderRead read) {
                if (self)
                    self->applyReminders(generation, std::move(read.reminders), std::move(read.problems));
            });
    }
    // With neither kind readable no callback will come to clear the flag, and later refreshes
    // would only queue.
    if (m_pendingFetches == 0)
        m_refreshInFlight = false;
    if (!calendarFull && !remindersFull)
        dropTimer();
    // Does nothing if the timer already runs, and creates none while neither kind has full access.
    ensureTimer();
}

void CalendarService::applyEvents(int generation, QList<CalendarEventSnapshot> events, QStringList problems,
                                  int omittedEvents)
{
    // An outdated result leaves the counters alone: the refresh() or stop() that moved the
    // generation on has already reset them for its own use.
    if (!m_active || generation != m_generation)
        return;
    setRefreshingCalendar(false);
    // Access may have been withdrawn while the job ran; the events it read are then discarded, not
    // published.
    if (calendarAccess() == Access::full) {
        QList<CalendarEventSnapshot> ordered = NotchAgendaOrdering::upcoming(std::move(events), now());
        std::optional<CalendarEventSnapshot> candidate;
        // The first event with a time becomes the next one. With an all-day holiday ahead of a
        // 10:00 meeting, the meeting is next and the holiday stays in the upcoming list.
        for (const CalendarEventSnapshot& event : ordered) {
            if (!event.isAllDay) {
                candidate = event;
                break;
            }
        }
        // Speaks of timed events only. If all that remains is all-day events, the list is filled,
        // yet there is no next event, `dateOnly` is true and the status reads "No upcoming
        // events".
        const bool none = !candidate.has_value();
        setUpcoming(std::move(ordered), std::move(candidate));
        setDateOnly(none);
        // Left-out events take the status line ahead of both ordinary texts, even if other events
        // were found.
        if (omittedEvents > 0)
            setCalendarStatus(calendarOmittedStatus(omittedEvents)); // never silently
        else
            setCalendarStatus(none ? QStringLiteral("No upcoming events") : QStringLiteral("Calendar connected"));
        m_eventProblems = problems;
    } else {
        clearEvents();
        m_eventProblems.clear();
        setCalendarStatus(calendarRefusedStatus);
    }
    setStoreProblems(m_eventProblems + m_reminderProblems);
    fetchDone(generation);
}

void CalendarService::applyReminders(int generation, QList<ReminderSnapshot> reminders, QStringList problems)
{
    if (!m_active || generation != m_generation)
        return;
    if (remindersAccess() == Access::full) {
        setReminderList(std::move(reminders));
        // Tests the member because `reminders` was handed over by move in the line before; the
        // member holds the right list whether or not the setter found a change.
        setReminderStatus(m_reminders.isEmpty() ? QStringLiteral("All caught up")
                                                : QStringLiteral("Reminders connected"));
        m_reminderProblems = problems;
    } else {
        setReminderList({});
        m_reminderProblems.clear();
        setReminderStatus(remindersRefusedStatus);
    }
    // Both reads see the same files; a file named twice is listed once.
    QStringList all = m_eventProblems + m_reminderProblems;
    // Keeps the first occurrence of each line, so event problems stay ahead of reminder problems.
    all.removeDuplicates();
    setStoreProblems(all);
    fetchDone(generation);
}

void CalendarService::fetchDone(int generation)
{
    // Checked again because the setters emit signals in between, and a slot may have called
    // stop(), which resets the count and moves the generation on.
    if (generation != m_generation)
        return;
    if (--m_pendingFetches > 0)
        return;
    m_pendingFetches = 0;
    // Must be cleared before the queued refresh starts, or refresh() would take the read for still
    // running and queue itself again.
    m_refreshInFlight = false;
    if (m_refreshQueued)
        refresh();
}

void CalendarService::ensureTimer()
{
    if (m_refreshTimer)
        return;
    if (calendarAccess() != Access::full && remindersAccess() != Access::full)
        return;
    m_refreshTimer = new QTimer(this);
    // A coarse timer: the event loop may fire it a little late to batch
    // wake-ups, well within the ten seconds of slack a minute's refresh
    // allows.
    m_refreshTimer->setTimerType(Qt::CoarseTimer);
    m_refreshTimer->setInterval(refreshIntervalMs);
    QPointer<CalendarService> self(this);
    connect(m_refreshTimer, &QTimer::timeout, this, [self] {
        if (self)
            self->refresh();
    });
    m_refreshTimer->start();
}

void CalendarService::dropTimer()
{
    // Deleting a null pointer is harmless, so this may be called without a timer. The member must
    // be null afterwards, as ensureTimer() and hasRefreshTimer() go by it.
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
}

// Ends the activity but keeps the published events, reminders and status lines. A running read is
// not interrupted; its result is dropped on arrival.
void CalendarService::stop()
{
    ++m_stopCount;
    m_active = false;
    dropTimer();
    m_storeChangeDebounce.stop();
    m_refreshQueued = false;
    // Lowered here because the dropped result returns from applyEvents() before it gets to lower
    // it.
    setRefreshingCalendar(false);
    // m_active alone would not do: after a quick stop() and refresh() the service is active again,
    // and only the number tells the old result from the new one.
    ++m_generation;
    // The dropped results never reach the count in fetchDone(), so without this reset the next
    // refresh would wait behind a read that never finishes.
    m_refreshInFlight = false;
    m_pendingFetches = 0;
}

void CalendarService::connectCalendar()
{
    ++m_connectCount;
    connectKind(CalendarStore::Kind::events);
}

void CalendarService::connectReminders()
{
    ++m_connectRemindersCount;
    connectKind(CalendarStore::Kind::reminders);
}

void CalendarService::connectKind(CalendarStore::Kind kind)
{
    const bool forEvents = kind == CalendarStore::Kind::events;
    // One request per kind at a time; a request for the other kind may still be added.
    if (forEvents ? m_requestingCalendar : m_requestingReminders)
        return;
    switch (accessOf(kind)) {
    case Access::blocked:
        // The calendar folder is where calendars are given: it opens in the
        // file manager.
        if (!m_handoff.open(SettingsTarget{SettingsTarget::Kind::folder, m_handoff.calendarFolder()})) {
            if (forEvents)
                emit calendarSettingsFailed();
            else
                emit remindersSettingsFailed();
        }
        return;
    case Access::full: refresh(); return;
    case Access::undetermined: break;
    }
    // accessOf() reports undetermined when there is neither store nor provider, so that case
    // arrives here. The return also guarantees the job below a provider whenever it has no store.
    if (!m_store && !m_provider) {
        // Nothing to ask: the access stays as it is.
        if (forEvents)
            setCalendarStatus(calendarRefusedStatus);
        else
            setReminderStatus(remindersRefusedStatus);
        return;
    }
    // Raised before the job is submitted, so a second call during the request stops at the check
    // above.
    if (forEvents)
        setRequestingCalendar(true);
    else
        setRequestingReminders(true);
    // Shared so that the result callback can own it: the session lives until the answer has been
    // handled.
    auto session =
        std::make_shared<PermissionFocusSession>(m_handoff, m_notifications, PermissionFocusSession::focusWindow());
    QPointer<CalendarService> self(this);
    std::shared_ptr<CalendarStore> store = m_store;
    std::shared_ptr<PermissionProvider> provider = m_provider;
    // The request runs off the main thread (creating the store may touch the
    // disk). A service gone before the answer drops it; the focus session
    // ends either way.
    worker().submit(
        [store, provider, kind] {
            if (store)
                return store->requestAccess(kind);
            // A provider is not asked to grant anything here; its present status is read again,
            // and only authorized counts as granted.
            const PermissionProvider::Status status =
                kind == CalendarStore::Kind::events ? provider->calendar() : provider->reminders();
            return CalendarStore::AccessAnswer{status == PermissionProvider::Status::authorized, std::nullopt};
        },
        [self, session, forEvents](CalendarStore::AccessAnswer answer) {
            if (self) {
                // An error text replaces the status line and no refresh follows, which would
                // overwrite it.
                if (answer.error) {
                    if (forEvents)
                        self->setCalendarStatus(*answer.error);
                    else
                        self->setReminderStatus(*answer.error);
                } else if (forEvents) {
                    // A provisional text until the refresh has read the events. While the service
                    // is inactive no refresh follows and the text stays.
                    self->setCalendarStatus(answer.granted ? QStringLiteral("No upcoming events")
                                                           : calendarRefusedStatus);
                    if (self->m_active)
                        self->refresh();
                } else {
                    self->setReminderStatus(answer.granted ? remindersGrantedStatus : remindersRefusedStatus);
                    // Not tied to m_active, unlike the calendar branch: refresh() makes the
                    // service active, whether the access was granted or not.
                    self->refresh();
                }
                // Reached on an error, a refusal and a grant alike, so the kind can be asked for
                // again.
                if (forEvents)
                    self->setRequestingCalendar(false);
                else
                    self->setRequestingReminders(false);
            }
            session->finish();
        });
}

void CalendarService::complete(const ReminderSnapshot& reminder)
{
    // Access may have gone since the list was shown; the list is then emptied, as refresh() would
    // do, and nothing is sent to the store.
    if (remindersAccess() != Access::full) {
        setReminderList({});
        setReminderStatus(remindersRefusedStatus);
        return;
    }
    QPointer<CalendarService> self(this);
    std::shared_ptr<CalendarStore> store = m_store;
    const QString identifier = reminder.calendarItemIdentifier;
    // Without a store the job answers false, so the failure is reported like a save that did not
    // succeed.
    worker().submit([store, identifier] { return store && store->complete(identifier); },
                    [self](bool saved) {
                        if (!self)
                            return;
                        // The row is not removed by hand; the list is read again. If a read is
                        // already running, refresh() queues another, which starts after the save
                        // and therefore sees it.
                        if (saved)
                            self->refresh();
                        else
                            self->setReminderStatus(QStringLiteral("Could not save reminder"));
                    });
}

} // namespace pierlane
