#include "widgets/live/CalendarService.h"

#include "foundation/SerialWorker.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

#include <QApplication>
#include <QPointer>

namespace pierlane {

CalendarService::CalendarService(QObject* parent)
    : CalendarService(nullptr, parent)
{
}

CalendarService::CalendarService(std::shared_ptr<PermissionProvider> provider, QObject* parent)
    : QObject(parent)
    , m_provider(std::move(provider))
{
}

CalendarService::~CalendarService() = default;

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

PermissionProvider::Status CalendarService::remindersAuthorization() const
{
    return m_provider ? m_provider->reminders() : PermissionProvider::Status::notDetermined;
}

QString CalendarService::remindersActionLabel(PermissionProvider::Status status)
{
    switch (status) {
    case PermissionProvider::Status::authorized: return QStringLiteral("Refresh");
    case PermissionProvider::Status::restricted:
    case PermissionProvider::Status::denied:
    case PermissionProvider::Status::writeOnly: return QStringLiteral("Open System Settings");
    default: return QStringLiteral("Connect Reminders…");
    }
}

QString CalendarService::remindersActionLabel() const
{
    return remindersActionLabel(remindersAuthorization());
}

void CalendarService::setRequestingReminders(bool requesting)
{
    if (requesting == m_requestingReminders)
        return;
    m_requestingReminders = requesting;
    emit requestingRemindersChanged(requesting);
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
    if (m_requestingReminders)
        return;
    const PermissionProvider::Status status = remindersAuthorization();
    switch (status) {
    case PermissionProvider::Status::restricted:
    case PermissionProvider::Status::denied:
    case PermissionProvider::Status::writeOnly:
        if (!PermissionSettingsHandoff::open(remindersDestination))
            emit remindersSettingsFailed();
        return;
    case PermissionProvider::Status::authorized: refresh(); return;
    default: break;
    }
    if (!m_provider) {
        // Nothing to ask: the access stays as it is.
        setReminderStatus(remindersRefusedStatus);
        return;
    }
    setRequestingReminders(true);
    auto session = std::make_shared<PermissionFocusSession>(QApplication::activeWindow());
    if (!m_worker) {
        m_worker = std::make_unique<SerialWorker>();
        m_worker->begin();
    }
    QPointer<CalendarService> self(this);
    std::shared_ptr<PermissionProvider> provider = m_provider;
    // The desktop asks no one: the answer is what the calendar store allows
    // once asked. A service gone before the answer drops the delivery, and
    // the session ends with it.
    m_worker->submit([provider] { return provider->reminders(); },
                     [self, session](PermissionProvider::Status answer) {
                         if (self) {
                             self->setReminderStatus(answer == PermissionProvider::Status::authorized
                                                         ? remindersGrantedStatus
                                                         : remindersRefusedStatus);
                             self->refresh();
                             self->setRequestingReminders(false);
                         }
                         session->finish();
                     });
}

} // namespace pierlane
