#include "widgets/live/CalendarService.h"

namespace pierlane {

CalendarService::CalendarService(QObject* parent)
    : QObject(parent)
{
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

} // namespace pierlane
