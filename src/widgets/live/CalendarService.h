#pragma once

#include <QObject>
#include <QString>

namespace pierlane {

// Reads calendar events and reminders for the calendar widgets and the
// notch's agenda.
class CalendarService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString calendarStatus READ calendarStatus NOTIFY calendarStatusChanged)
    Q_PROPERTY(QString reminderStatus READ reminderStatus NOTIFY reminderStatusChanged)
    Q_PROPERTY(bool dateOnly READ dateOnly WRITE setDateOnly NOTIFY dateOnlyChanged)

public:
    explicit CalendarService(QObject* parent = nullptr);

    // One line describing the calendar connection.
    QString calendarStatus() const { return m_calendarStatus; }
    void setCalendarStatus(const QString& status);
    // One line describing the reminders connection.
    QString reminderStatus() const { return m_reminderStatus; }
    void setReminderStatus(const QString& status);
    // The calendar widget shows only the date.
    bool dateOnly() const { return m_dateOnly; }
    void setDateOnly(bool dateOnly);

    void resume();          // active, refreshing unless the data is recent
    void stop();            // inactive; late results are dropped
    void refresh();         // re-reads events and reminders now
    void connectCalendar(); // asks for calendar access or refreshes
    void connectReminders(); // asks for reminders access or refreshes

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

private:
    QString m_calendarStatus;
    QString m_reminderStatus;
    bool m_dateOnly = false;
    bool m_active = false;
    int m_generation = 0;
    int m_resumeCount = 0;
    int m_stopCount = 0;
    int m_refreshCount = 0;
    int m_connectCount = 0;
    int m_connectRemindersCount = 0;
};

} // namespace pierlane
