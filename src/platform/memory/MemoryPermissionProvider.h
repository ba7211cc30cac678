#pragma once

// Permission answers set by hand, for tests: every status, whether window
// access is granted, what a request answers, and whether a settings pane
// opens. Counts the calls a test may want to see. Safe from any thread.

#include "platform/PermissionProvider.h"

#include <QList>
#include <QMutex>
#include <QUrl>

namespace pierlane {

class MemoryPermissionProvider : public PermissionProvider {
public:
    bool windowAccess() override;
    Status microphone() override;
    Status camera() override;
    Status calendar() override;
    Status reminders() override;
    Status notifications() override;
    Status requestMicrophone() override;
    Status requestCamera() override;
    bool requestNotifications(QString* failure = nullptr) override;

    void setWindowAccess(bool granted);
    void setMicrophone(Status status);
    void setCamera(Status status);
    void setCalendar(Status status);
    void setReminders(Status status);
    void setNotifications(Status status);
    // What requestMicrophone() turns the microphone into (default: authorized).
    void setMicrophoneAnswer(Status status);
    // What requestCamera() turns an undetermined camera into (default:
    // authorized).
    void setCameraAnswer(Status status);
    // What requestNotifications() does: grant (the status becomes
    // authorized), refuse (denied), or fail with the given text.
    enum class NotificationAnswer { grant, refuse, fail };
    void setNotificationAnswer(NotificationAnswer answer, const QString& failure = QString());

    int reads() const;                     // windowAccess() calls
    int microphoneRequests() const;
    int cameraRequests() const;
    int notificationRequests() const;

private:
    mutable QMutex m_mutex;
    bool m_windowAccess = false;
    Status m_microphone = Status::notDetermined;
    Status m_calendar = Status::notDetermined;
    Status m_reminders = Status::notDetermined;
    Status m_notifications = Status::notDetermined;
    Status m_microphoneAnswer = Status::authorized;
    Status m_camera = Status::notDetermined;
    Status m_cameraAnswer = Status::authorized;
    int m_cameraRequests = 0;
    NotificationAnswer m_notificationAnswer = NotificationAnswer::grant;
    QString m_notificationFailure;
    int m_reads = 0;
    int m_microphoneRequests = 0;
    int m_notificationRequests = 0;
};

} // namespace pierlane
