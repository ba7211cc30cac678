#pragma once

#include "platform/CalendarStore.h"
#include "platform/PermissionProvider.h"
#include "widgets/live/CalendarEventSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppNotifications;
class PermissionSettingsHandoff;
class SerialWorker;

// Reads calendar events and reminders for the calendar widgets and the
// notch's agenda: the events of the coming seven days and up to twenty open
// reminders, read from the calendar store on a serial worker and published on
// the main thread.
//
// Refreshes are coalesced: one read at a time, any number of refresh() calls
// during it collapse into one more afterwards. Every refresh and every stop()
// moves the generation on, and a result of an older generation is dropped.
// While active and some access is granted, a timer refreshes every minute;
// a change of the store (debounced), the application becoming active and a
// change of the permissions refresh too.
//
// Without a store the access comes from the session's permission provider
// and nothing is read.
class CalendarService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString calendarStatus READ calendarStatus NOTIFY calendarStatusChanged)
    Q_PROPERTY(QString reminderStatus READ reminderStatus NOTIFY reminderStatusChanged)
    Q_PROPERTY(bool dateOnly READ dateOnly WRITE setDateOnly NOTIFY dateOnlyChanged)
    Q_PROPERTY(bool requestingReminders READ requestingReminders NOTIFY requestingRemindersChanged)
    Q_PROPERTY(bool requestingCalendar READ requestingCalendar NOTIFY requestingCalendarChanged)
    Q_PROPERTY(bool refreshingCalendar READ refreshingCalendar NOTIFY refreshingCalendarChanged)

public:
    using Access = CalendarStore::Access;
    using Clock = std::function<QDateTime()>;

    static inline const QString remindersGrantedStatus = QStringLiteral("No reminders");
    // Calendars and reminders are the .ics files of PierLane's calendar
    // folder: that is where access is given.
    static inline const QString remindersRefusedStatus = QStringLiteral("Add calendars to PierLane’s calendar folder");
    static inline const QString calendarRefusedStatus = QStringLiteral("Add calendars to PierLane’s calendar folder");

    // The look-ahead window and the periodic refresh.
    static constexpr qint64 windowSeconds = 604800;
    static constexpr int refreshIntervalMs = 60000;
    static constexpr int refreshToleranceMs = 10000;
    static constexpr int storeChangeDebounceMs = 300;
    static constexpr int maximumReminders = 20;

    // `handoff` opens the desktop's settings when access was refused and
    // brackets each request. Permission changes are heard, and access
    // requests announced, on `notifications`. Without a provider the access
    // reads as never asked.
    CalendarService(PermissionSettingsHandoff& handoff, AppNotifications& notifications, QObject* parent = nullptr);
    CalendarService(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                    std::shared_ptr<PermissionProvider> provider, QObject* parent = nullptr);
    // Reads from `store`; `clock` gives the current instant (the system
    // clock when empty).
    CalendarService(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                    std::shared_ptr<CalendarStore> store, Clock clock = {}, QObject* parent = nullptr);
    ~CalendarService() override;

    // Published values.
    std::optional<CalendarEventSnapshot> next() const { return m_next; }
    QList<CalendarEventSnapshot> upcomingEvents() const { return m_upcomingEvents; }
    QList<ReminderSnapshot> reminders() const { return m_reminders; }
    // One line describing the calendar connection, or how many events the
    // store could not read in full.
    QString calendarStatus() const { return m_calendarStatus; }
    void setCalendarStatus(const QString& status);
    // One line describing the reminders connection.
    QString reminderStatus() const { return m_reminderStatus; }
    void setReminderStatus(const QString& status);
    // The calendar widget shows only the date.
    bool dateOnly() const { return m_dateOnly; }
    void setDateOnly(bool dateOnly);
    bool requestingCalendar() const { return m_requestingCalendar; }
    bool refreshingCalendar() const { return m_refreshingCalendar; }
    // True while a reminders request started by connectReminders() runs.
    bool requestingReminders() const { return m_requestingReminders; }
    // Calendar files the last read could not use, one line each.
    QStringList storeProblems() const { return m_storeProblems; }

    // The access of each kind as the store (else the provider) reports it now.
    Access calendarAccess() const;
    Access remindersAccess() const;
    // The reminders access as a permission state.
    PermissionProvider::Status remindersAuthorization() const;
    // The reminders action's title for that access: "Refresh" with full
    // access, "Open Calendar Folder" when restricted, denied or write-only,
    // "Connect Reminders…" when never asked.
    QString remindersActionLabel() const;
    static QString remindersActionLabel(PermissionProvider::Status status);

    // A link to join the next event's meeting: its own web address, else the
    // first link to a known meeting service in its notes and location.
    std::optional<QUrl> meetingURL() const;

    void resume();          // active, refreshing unless the data is recent
    void stop();            // inactive; late results are dropped
    void refresh();         // re-reads events and reminders now
    void connectCalendar(); // asks for calendar access or refreshes
    // Nothing while a reminders request runs; with the access restricted,
    // denied or write-only, opens the reminders settings (reporting
    // remindersSettingsFailed() when they cannot open); with full access,
    // refreshes; otherwise asks for the access.
    void connectReminders();
    // Marks the reminder completed in the store; it leaves the list with the
    // refresh that follows a successful save.
    void complete(const ReminderSnapshot& reminder);

    bool isActive() const { return m_active; }
    bool refreshInFlight() const { return m_refreshInFlight; }
    bool refreshQueued() const { return m_refreshQueued; }
    int pendingFetches() const { return m_pendingFetches; }
    int generation() const { return m_generation; }
    bool hasRefreshTimer() const { return m_refreshTimer != nullptr; }
    QDateTime lastRefresh() const { return m_lastRefresh; }
    int resumeCount() const { return m_resumeCount; }
    int stopCount() const { return m_stopCount; }
    int refreshCount() const { return m_refreshCount; }
    int connectCount() const { return m_connectCount; }
    int connectRemindersCount() const { return m_connectRemindersCount; }

signals:
    void calendarStatusChanged();
    void reminderStatusChanged();
    void dateOnlyChanged(bool dateOnly);
    void requestingRemindersChanged(bool requesting);
    void requestingCalendarChanged(bool requesting);
    void refreshingCalendarChanged(bool refreshing);
    void nextChanged();
    void upcomingEventsChanged();
    void remindersChanged();
    void storeProblemsChanged();
    // Any published value changed.
    void changed();
    // The reminders settings were asked for and could not open.
    void remindersSettingsFailed();
    // The calendar settings were asked for and could not open.
    void calendarSettingsFailed();

private:
    void setup();
    QDateTime now() const;
    Access accessOf(CalendarStore::Kind kind) const;
    SerialWorker& worker();
    void setRequestingReminders(bool requesting);
    void setRequestingCalendar(bool requesting);
    void setRefreshingCalendar(bool refreshing);
    void setUpcoming(QList<CalendarEventSnapshot> events, std::optional<CalendarEventSnapshot> next);
    void setReminderList(QList<ReminderSnapshot> reminders);
    void setStoreProblems(const QStringList& problems);
    void clearEvents();
    void applyEvents(int generation, QList<CalendarEventSnapshot> events, QStringList problems, int omittedEvents);
    void applyReminders(int generation, QList<ReminderSnapshot> reminders, QStringList problems);
    void fetchDone(int generation);
    void ensureTimer();
    void dropTimer();
    void connectKind(CalendarStore::Kind kind);

    PermissionSettingsHandoff& m_handoff;
    AppNotifications& m_notifications;
    std::shared_ptr<PermissionProvider> m_provider;
    std::shared_ptr<CalendarStore> m_store;
    Clock m_clock;
    std::unique_ptr<SerialWorker> m_worker;
    QTimer* m_refreshTimer = nullptr;
    QTimer m_storeChangeDebounce;

    std::optional<CalendarEventSnapshot> m_next;
    QList<CalendarEventSnapshot> m_upcomingEvents;
    QList<ReminderSnapshot> m_reminders;
    QStringList m_storeProblems;
    QStringList m_eventProblems;
    QStringList m_reminderProblems;
    QString m_calendarStatus = QStringLiteral("Connect Calendar");
    QString m_reminderStatus = QStringLiteral("Connect Reminders");
    bool m_dateOnly = false;
    bool m_requestingCalendar = false;
    bool m_refreshingCalendar = false;
    bool m_requestingReminders = false;

    bool m_active = false;
    bool m_refreshInFlight = false;
    bool m_refreshQueued = false;
    int m_pendingFetches = 0;
    int m_generation = 0;
    QDateTime m_lastRefresh; // invalid: the distant past
    bool m_lastCalendarAccess = false;
    bool m_lastReminderAccess = false;

    int m_resumeCount = 0;
    int m_stopCount = 0;
    int m_refreshCount = 0;
    int m_connectCount = 0;
    int m_connectRemindersCount = 0;
};

} // namespace pierlane
