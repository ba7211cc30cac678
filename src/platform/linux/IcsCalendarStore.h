#pragma once

// The calendar store on disk: iCalendar files (.ics) in one folder, read and
// written with libical. Events are the VEVENT items, reminders the VTODO
// items of every .ics file in the folder and in its direct subfolders (one
// subfolder per calendar or list, as other calendar programs keep them).
//
// Access follows the folder: one that can be listed gives full access, one
// that is there and cannot be listed is blocked, and a missing folder is
// undetermined until requestAccess() creates it.
//
// A file that cannot be read or parsed is reported by name and left alone;
// nothing is ever written to it. A completed reminder is written back by
// replacing its whole file atomically (a new file in the same folder, synced,
// then renamed over the old one), keeping every other item and property.
//
// The files are outside input, so a read of events is bounded (see
// IcsOccurrences.h): the earliest `maximumOccurrences` occurrences are kept,
// recurrence rules get a budget of steps, the read a budget of time, and
// every event not read in full counts in EventFetch::omittedEvents.

#include "platform/CalendarStore.h"

#include <QTimer>

#include <atomic>

class QFileSystemWatcher;

namespace pierlane {

// The bounds of one read of events.
struct IcsReadLimits {
    // Occurrences kept for the whole store: a week of someone's calendar is
    // a few hundred.
    int maximumOccurrences = 10000;
    // Recurrence steps (about a microsecond each) one event, and one read,
    // may take: a week of seconds fits one event.
    qint64 maximumStepsPerEvent = 1000000;
    qint64 maximumSteps = 3000000;
    int maximumMilliseconds = 3000;
};

class IcsCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    // `folder` is the store's folder itself (normally the data folder's
    // "Calendars"); it is created only by requestAccess().
    explicit IcsCalendarStore(QString folder, QObject* parent = nullptr);
    IcsCalendarStore(QString folder, IcsReadLimits limits, QObject* parent = nullptr);
    ~IcsCalendarStore() override;

    QString folder() const { return m_folder; }

    Access access(Kind kind) override;
    AccessAnswer requestAccess(Kind kind) override;
    EventFetch events(const QDateTime& from, const QDateTime& to) override;
    ReminderFetch incompleteReminders() override;
    bool complete(const QString& calendarItemIdentifier) override;
    void interruptReads() override;

    // Largest file read; a bigger one is reported and skipped.
    static constexpr qint64 maximumFileSize = 32LL * 1024 * 1024;

private:
    void watch();

    QString m_folder;
    IcsReadLimits m_limits;
    std::atomic<quint64> m_interruptions = 0;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_rewatch; // re-arms the watcher after files come and go
};

} // namespace pierlane
