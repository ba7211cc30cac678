#include "widgets/live/CalendarService.h"

namespace pierlane {

CalendarService::CalendarService(QObject* parent)
    : QObject(parent)
{
}

void CalendarService::setCalendarStatus(const QString& status)
{
    if (status == m_calendarStatus)
        return;
    m_calendarStatus = status;
    emit calendarStatusChanged();
}

void CalendarService::setReminderStatus(const QString& status)
{
    if (status == m_reminderStatus)
        return;
    m_reminderStatus = status;
    emit reminderStatusChanged();
}

void CalendarService::setDateOnly(bool dateOnly)
{
    if (dateOnly == m_dateOnly)
        return;
    m_dateOnly = dateOnly;
    emit dateOnlyChanged(m_dateOnly);
}

void CalendarService::resume()
{
    m_active = true;
    ++m_resumeCount;
}

void CalendarService::stop()
{
    m_active = false;
    ++m_generation;
    ++m_stopCount;
}

void CalendarService::refresh()
{
    ++m_refreshCount;
}

void CalendarService::connectCalendar()
{
    ++m_connectCount;
}

void CalendarService::connectReminders()
{
    ++m_connectRemindersCount;
}

} // namespace pierlane
