#pragma once

// A calendar store held in memory, for tests: items, access states and
// answers are set directly; reads may be held back until released so that a
// test can act while a read is under way.

#include "platform/CalendarStore.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>

namespace pierlane {

class MemoryCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    using CalendarStore::CalendarStore;
    ~MemoryCalendarStore() override;

    Access access(Kind kind) override;
    AccessAnswer requestAccess(Kind kind) override;
    EventFetch events(const QDateTime& from, const QDateTime& to) override;
    ReminderFetch incompleteReminders() override;
    bool complete(const QString& calendarItemIdentifier) override;
    // Counts the request and lifts a hold, so that a held read ends now.
    void interruptReads() override;

    void setAccess(Kind kind, Access access);
    // What requestAccess() answers for a kind; a granted answer also makes
    // the access full.
    void setRequestAnswer(Kind kind, AccessAnswer answer);
    // Every event is kept; events() returns those overlapping the range.
    void setEvents(std::vector<Event> events);
    // Reminders with their completed flag.
    void setReminders(std::vector<Reminder> reminders);
    void setProblems(QStringList problems);
    // The number of events every read reports as not read in full.
    void setOmittedEvents(int events);
    void setCompleteFails(bool fails);
    bool isCompleted(const QString& calendarItemIdentifier) const;

    // While held, reads wait (on the caller's thread) until release().
    void hold();
    void release();
    // Reads begun so far, of each kind (a held read counts once it began).
    int eventReads() const { return m_eventReads.load(); }
    int reminderReads() const { return m_reminderReads.load(); }
    int requests() const { return m_requests.load(); }
    int interruptions() const { return m_interruptions.load(); }

    // Announces a change as the store would.
    void announceChange() { emit changed(); }

private:
    void waitWhileHeld();

    mutable QMutex m_mutex;
    QWaitCondition m_released;
    bool m_held = false;
    Access m_eventAccess = Access::full;
    Access m_reminderAccess = Access::full;
    AccessAnswer m_eventAnswer{true, std::nullopt};
    AccessAnswer m_reminderAnswer{true, std::nullopt};
    std::vector<Event> m_events;
    std::vector<Reminder> m_reminders;
    std::vector<QString> m_completed;
    QStringList m_problems;
    int m_omittedEvents = 0;
    bool m_completeFails = false;
    std::atomic<int> m_eventReads{0};
    std::atomic<int> m_reminderReads{0};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_interruptions{0};
};

} // namespace pierlane
