#pragma once

#include "platform/PermissionProvider.h"

#include <QObject>
#include <QString>

#include <memory>

namespace pierlane {

class SerialWorker;

// Reads calendar events and reminders for the calendar widgets and the
// notch's agenda.
//
// The reminders access comes from the session's permission provider: read at
// each call (it is a cheap look at the calendar store), and asked for by
// connectReminders(), which runs the request off the main thread inside a
// permission focus session.
class CalendarService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString calendarStatus READ calendarStatus NOTIFY calendarStatusChanged)
    Q_PROPERTY(QString reminderStatus READ reminderStatus NOTIFY reminderStatusChanged)
    Q_PROPERTY(bool dateOnly READ dateOnly WRITE setDateOnly NOTIFY dateOnlyChanged)
    Q_PROPERTY(bool requestingReminders READ requestingReminders NOTIFY requestingRemindersChanged)

public:
    static inline const QString remindersDestination =
        QStringLiteral("com.apple.preference.security?Privacy_Reminders");
    static inline const QString remindersGrantedStatus = QStringLiteral("No reminders");
    static inline const QString remindersRefusedStatus = QStringLiteral("Allow Reminders in System Settings");

    // Without a provider the reminders access reads as never asked.
    explicit CalendarService(QObject* parent = nullptr);
    explicit CalendarService(std::shared_ptr<PermissionProvider> provider, QObject* parent = nullptr);
    ~CalendarService() override;

    // One line describing the calendar connection.
    QString calendarStatus() const { return m_calendarStatus; }
    void setCalendarStatus(const QString& status);
    // One line describing the reminders connection.
    QString reminderStatus() const { return m_reminderStatus; }
    void setReminderStatus(const QString& status);
    // The calendar widget shows only the date.
    bool dateOnly() const { return m_dateOnly; }
    void setDateOnly(bool dateOnly);

    // The reminders access as the provider reports it now.
    PermissionProvider::Status remindersAuthorization() const;
    // The reminders action's title for that access: "Refresh" with full
    // access, "Open System Settings" when restricted, denied or write-only,
    // "Connect Reminders…" when never asked.
    QString remindersActionLabel() const;
    static QString remindersActionLabel(PermissionProvider::Status status);
    // True while a reminders request started by connectReminders() runs.
    bool requestingReminders() const { return m_requestingReminders; }

    void resume();          // active, refreshing unless the data is recent
    void stop();            // inactive; late results are dropped
    void refresh();         // re-reads events and reminders now
    void connectCalendar(); // asks for calendar access or refreshes
    // Nothing while a reminders request runs; with the access restricted,
    // denied or write-only, opens the reminders settings (reporting
    // remindersSettingsFailed() when they cannot open); with full access,
    // refreshes; otherwise asks for the access.
    void connectReminders();

    bool isActive() const { return m_active; }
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
    // The reminders settings were asked for and could not open.
    void remindersSettingsFailed();

private:
    void setRequestingReminders(bool requesting);

    std::shared_ptr<PermissionProvider> m_provider;
    std::unique_ptr<SerialWorker> m_worker;
    QString m_calendarStatus;
    QString m_reminderStatus;
    bool m_dateOnly = false;
    bool m_active = false;
    bool m_requestingReminders = false;
    int m_generation = 0;
    int m_resumeCount = 0;
    int m_stopCount = 0;
    int m_refreshCount = 0;
    int m_connectCount = 0;
    int m_connectRemindersCount = 0;
};

} // namespace pierlane
