#pragma once

// The user's calendar store: events and to-dos (reminders), their access
// state, the request for access and the completion of a reminder.
//
// access() and requestAccess() are cheap and may be called on the main
// thread. events(), incompleteReminders() and complete() do the real reading
// and writing: callers run them off the main thread, one at a time, on a
// serial worker; every implementation keeps them safe to call from any one
// thread at a time. changed() is emitted on the thread that owns the store
// (the main thread) whenever the stored items may have changed.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <optional>
#include <vector>

namespace pierlane {

// A due date exactly as the store keeps it: the parts that were written and
// nothing filled in (a date-only due has no hour or minute). Without a time
// zone the parts are floating (local time).
struct CalendarDateComponents {
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<QTimeZone> timeZone; // absent: floating; UTC is a zone too

    // The instant the parts denote, or nothing when they denote none (no
    // year, month or day, or an impossible date). A missing time of day is
    // the start of that day.
    std::optional<QDateTime> instant() const
    {
        if (!year || !month || !day)
            return std::nullopt;
        const QDate date(*year, *month, *day);
        if (!date.isValid())
            return std::nullopt;
        const QTime time(hour.value_or(0), minute.value_or(0), second.value_or(0));
        if (!time.isValid())
            return std::nullopt;
        QDateTime at = timeZone ? QDateTime(date, time, *timeZone) : QDateTime(date, time);
        if (!at.isValid())
            return std::nullopt;
        return at;
    }

    friend bool operator==(const CalendarDateComponents& a, const CalendarDateComponents& b)
    {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
               && a.second == b.second && a.timeZone == b.timeZone;
    }
};

class CalendarStore : public QObject {
    Q_OBJECT
public:
    // The two kinds of item; each has its own access.
    enum class Kind { events, reminders };
    // full: may read and write; blocked: the store is there and may not be
    // read; undetermined: nothing decided yet (requestAccess() may grant).
    enum class Access { full, blocked, undetermined };

    // One event occurrence. A recurring event yields one item per occurrence
    // with the same calendarItemIdentifier; eventIdentifier tells them apart.
    struct Event {
        QString eventIdentifier;        // may be empty when the store has none
        QString calendarItemIdentifier; // the item's identity in its file
        std::optional<QString> title;
        QDateTime startDate;
        QDateTime endDate;
        bool isAllDay = false;
        std::optional<QUrl> url;
        std::optional<QString> notes;
        std::optional<QString> location;
    };

    struct Reminder {
        QString calendarItemIdentifier;
        std::optional<QString> title;
        std::optional<CalendarDateComponents> dueDateComponents;
        qint64 priority = 0; // 0 none, 1 highest … 9 lowest
    };

    // What a read found, with a line for every source that could not be read
    // (for example "Could not read “work.ics”: not a calendar file"). Sources
    // that failed are left out and left untouched.
    // A store may leave out occurrences it could not afford to work out (a
    // rule repeating every second, one that never matches): omittedEvents
    // counts the events not read in full, and problems says where.
    struct EventFetch {
        std::vector<Event> events;
        QStringList problems;
        int omittedEvents = 0;
    };
    struct ReminderFetch {
        std::vector<Reminder> reminders;
        QStringList problems;
    };

    // The answer to a request for access: granted, or an error text.
    struct AccessAnswer {
        bool granted = false;
        std::optional<QString> error;
    };

    using QObject::QObject;
    ~CalendarStore() override = default;

    virtual Access access(Kind kind) = 0;
    virtual AccessAnswer requestAccess(Kind kind) = 0;

    // Event occurrences that overlap [from, to), cancelled ones left out, in
    // the store's order.
    virtual EventFetch events(const QDateTime& from, const QDateTime& to) = 0;
    // Every reminder not yet completed, in the store's order.
    virtual ReminderFetch incompleteReminders() = 0;
    // Marks the reminder completed and saves it. False when there is no such
    // reminder or the save failed; the stored item is then unchanged.
    virtual bool complete(const QString& calendarItemIdentifier) = 0;
    // Asks a read running on another thread to end soon with what it has
    // (the application is quitting); reads started later are not affected.
    // Safe to call from any thread.
    virtual void interruptReads() {}

signals:
    void changed();
};

} // namespace pierlane
