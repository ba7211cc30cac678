/*
 * Answers calendar queries from vectors and flags that a test sets, all guarded by one mutex so
 * that a test and a reading thread can share them. A read bumps its atomic counter, waits in
 * waitWhileHeld() while a hold is set, then copies its results out under the lock. Completion is
 * kept apart from the reminders, as a list of identifiers that incompleteReminders() filters by.
 */
#include "platform/memory/MemoryCalendarStore.h"

#include <QMutexLocker>

#include <algorithm>

namespace pierlane {

MemoryCalendarStore::~MemoryCalendarStore()
{
    release();
}

CalendarStore::Access MemoryCalendarStore::access(Kind kind)
{
    QMutexLocker lock(&m_mutex);
    return kind == Kind::events ? m_eventAccess : m_reminderAccess;
}

CalendarStore::AccessAnswer MemoryCalendarStore::requestAccess(Kind kind)
{
    ++m_requests;
    QMutexLocker lock(&m_mutex);
    const AccessAnswer answer = kind == Kind::events ? m_eventAnswer : m_reminderAnswer;
    // A refusal leaves the access state as it was; only a granted answer changes it.
    if (answer.granted)
        (kind == Kind::events ? m_eventAccess : m_reminderAccess) = Access::full;
    return answer;
}

void MemoryCalendarStore::waitWhileHeld()
{
    QMutexLocker lock(&m_mutex);
    // The wait gives up the mutex while it sleeps, so release() and the setters can get in. The
    // loop checks the flag again because a new hold may be set before this thread wakes.
    while (m_held)
        m_released.wait(&m_mutex);
}

CalendarStore::EventFetch MemoryCalendarStore::events(const QDateTime& from, const QDateTime& to)
{
    ++m_eventReads;
    // Must run before the lock is taken here, since it locks the same non-recursive mutex. Data
    // set during the hold is therefore what the read returns.
    waitWhileHeld();
    QMutexLocker lock(&m_mutex);
    EventFetch fetch;
    fetch.problems = m_problems;
    fetch.omittedEvents = m_omittedEvents;
    for (const Event& event : m_events) {
        // Both comparisons are strict, so events that only touch the range stay out: for 10:00 to
        // 12:00, one ending at 10:00 is dropped and one ending at 10:01 is kept.
        if (event.endDate > from && event.startDate < to)
            fetch.events.push_back(event);
    }
    return fetch;
}

CalendarStore::ReminderFetch MemoryCalendarStore::incompleteReminders()
{
    ++m_reminderReads;
    waitWhileHeld();
    QMutexLocker lock(&m_mutex);
    ReminderFetch fetch;
    fetch.problems = m_problems;
    for (const Reminder& reminder : m_reminders) {
        if (std::find(m_completed.begin(), m_completed.end(), reminder.calendarItemIdentifier) == m_completed.end())
            fetch.reminders.push_back(reminder);
    }
    return fetch;
}

bool MemoryCalendarStore::complete(const QString& calendarItemIdentifier)
{
    QMutexLocker lock(&m_mutex);
    if (m_completeFails)
        return false;
    const bool known = std::any_of(m_reminders.begin(), m_reminders.end(), [&](const Reminder& reminder) {
        return reminder.calendarItemIdentifier == calendarItemIdentifier;
    });
    if (!known)
        return false;
    // Completing the same reminder twice succeeds and adds a second entry, which changes nothing
    // because lookups only test for presence.
    m_completed.push_back(calendarItemIdentifier);
    return true;
}

void MemoryCalendarStore::setAccess(Kind kind, Access access)
{
    QMutexLocker lock(&m_mutex);
    (kind == Kind::events ? m_eventAccess : m_reminderAccess) = access;
}

void MemoryCalendarStore::setRequestAnswer(Kind kind, AccessAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    (kind == Kind::events ? m_eventAnswer : m_reminderAnswer) = std::move(answer);
}

void MemoryCalendarStore::setEvents(std::vector<Event> events)
{
    QMutexLocker lock(&m_mutex);
    m_events = std::move(events);
}

void MemoryCalendarStore::setReminders(std::vector<Reminder> reminders)
{
    QMutexLocker lock(&m_mutex);
    m_reminders = std::move(reminders);
    // A new list starts out wholly incomplete, even for identifiers completed earlier.
    m_completed.clear();
}

void MemoryCalendarStore::setProblems(QStringList problems)
{
    QMutexLocker lock(&m_mutex);
    m_problems = std::move(problems);
}

void MemoryCalendarStore::setCompleteFails(bool fails)
{
    QMutexLocker lock(&m_mutex);
    m_completeFails = fails;
}

bool MemoryCalendarStore::isCompleted(const QString& calendarItemIdentifier) const
{
    QMutexLocker lock(&m_mutex);
    return std::find(m_completed.begin(), m_completed.end(), calendarItemIdentifier) != m_completed.end();
}

void MemoryCalendarStore::interruptReads()
{
    ++m_interruptions;
    release();
}

void MemoryCalendarStore::setOmittedEvents(int events)
{
    QMutexLocker lock(&m_mutex);
    m_omittedEvents = events;
}

void MemoryCalendarStore::hold()
{
    QMutexLocker lock(&m_mutex);
    m_held = true;
}

void MemoryCalendarStore::release()
{
    QMutexLocker lock(&m_mutex);
    m_held = false;
    m_released.wakeAll();
}

} // namespace pierlane
