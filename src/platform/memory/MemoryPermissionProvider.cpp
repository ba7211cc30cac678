/*
 * Keeps permission statuses and prepared answers behind one mutex, which getters, setters and
 * requests all take. A request counts itself, then may move the stored status to the prepared
 * answer, so that later status calls report what it decided. The mutex is not recursive: a method
 * that called another one here while holding it would deadlock.
 */
#include "platform/memory/MemoryPermissionProvider.h"

#include <QMutexLocker>

namespace pierlane {

bool MemoryPermissionProvider::windowAccess()
{
    QMutexLocker lock(&m_mutex);
    ++m_reads;
    return m_windowAccess;
}

PermissionProvider::Status MemoryPermissionProvider::microphone()
{
    QMutexLocker lock(&m_mutex);
    return m_microphone;
}

PermissionProvider::Status MemoryPermissionProvider::calendar()
{
    QMutexLocker lock(&m_mutex);
    return m_calendar;
}

PermissionProvider::Status MemoryPermissionProvider::reminders()
{
    QMutexLocker lock(&m_mutex);
    return m_reminders;
}

PermissionProvider::Status MemoryPermissionProvider::camera()
{
    QMutexLocker lock(&m_mutex);
    return m_camera;
}

PermissionProvider::Status MemoryPermissionProvider::notifications()
{
    QMutexLocker lock(&m_mutex);
    return m_notifications;
}

PermissionProvider::Status MemoryPermissionProvider::requestMicrophone()
{
    QMutexLocker lock(&m_mutex);
    ++m_microphoneRequests;
    // Only an undecided status takes the answer. With the status set to denied and the answer
    // authorized, the request returns denied, yet it is still counted.
    if (m_microphone == Status::notDetermined)
        m_microphone = m_microphoneAnswer;
    return m_microphone;
}

PermissionProvider::Status MemoryPermissionProvider::requestCamera()
{
    QMutexLocker lock(&m_mutex);
    ++m_cameraRequests;
    // Follows the microphone's rule: once a request has settled the status, a further one returns
    // it unchanged, even if the answer was altered in between.
    if (m_camera == Status::notDetermined)
        m_camera = m_cameraAnswer;
    return m_camera;
}

bool MemoryPermissionProvider::requestNotifications(QString* failure)
{
    QMutexLocker lock(&m_mutex);
    ++m_notificationRequests;
    // Unlike the microphone and camera, the answer applies whatever the status was before: a grant
    // turns even a denied status into authorized.
    switch (m_notificationAnswer) {
    case NotificationAnswer::grant:
        m_notifications = Status::authorized;
        return true;
    case NotificationAnswer::refuse:
        m_notifications = Status::denied;
        return false;
    // A failure leaves the status as it was. The text is written in this case alone, so a caller
    // that passes an empty string can tell a failure with a text from a refusal, which returns
    // false too.
    case NotificationAnswer::fail:
        if (failure)
            *failure = m_notificationFailure;
        return false;
    }
    // Reached only by a value outside the enumeration.
    return false;
}

void MemoryPermissionProvider::setWindowAccess(bool granted)
{
    QMutexLocker lock(&m_mutex);
    m_windowAccess = granted;
}

void MemoryPermissionProvider::setMicrophone(Status status)
{
    QMutexLocker lock(&m_mutex);
    m_microphone = status;
}

void MemoryPermissionProvider::setCamera(Status status)
{
    QMutexLocker lock(&m_mutex);
    m_camera = status;
}

void MemoryPermissionProvider::setCameraAnswer(Status status)
{
    QMutexLocker lock(&m_mutex);
    // Takes effect at the next request; the current status stays.
    m_cameraAnswer = status;
}

void MemoryPermissionProvider::setCalendar(Status status)
{
    QMutexLocker lock(&m_mutex);
    m_calendar = status;
}

void MemoryPermissionProvider::setReminders(Status status)
{
    QMutexLocker lock(&m_mutex);
    m_reminders = status;
}

void MemoryPermissionProvider::setNotifications(Status status)
{
    QMutexLocker lock(&m_mutex);
    m_notifications = status;
}

void MemoryPermissionProvider::setMicrophoneAnswer(Status status)
{
    QMutexLocker lock(&m_mutex);
    m_microphoneAnswer = status;
}

void MemoryPermissionProvider::setNotificationAnswer(NotificationAnswer answer, const QString& failure)
{
    // Answer and text change under one lock, so a request on another thread cannot pair the new
    // answer with the old text. Leaving the text out clears an earlier one.
    QMutexLocker lock(&m_mutex);
    m_notificationAnswer = answer;
    m_notificationFailure = failure;
}

int MemoryPermissionProvider::reads() const
{
    // Reading takes the lock too, since the count is a plain int that other threads may be
    // raising.
    QMutexLocker lock(&m_mutex);
    return m_reads;
}

int MemoryPermissionProvider::cameraRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_cameraRequests;
}

int MemoryPermissionProvider::microphoneRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_microphoneRequests;
}

int MemoryPermissionProvider::notificationRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_notificationRequests;
}

} // namespace pierlane
