#pragma once

// The "Set up only what you use" section of the Permissions page: the
// application works without extra access, and two optional permissions that
// only some widgets need can be connected here, the microphone (voice
// recordings) and notifications (focus and water reminders). Each has one row
// with its state and one button.
//
// The microphone's state is read from the session's permission provider off
// the main thread when the section is built, whenever it comes on screen and
// whenever the application becomes active again; a request runs off the main
// thread too, bracketed by a permission focus session. Notifications go
// through the section's own NotificationPermission, stopped when the section
// leaves the screen. A preview section reads nothing and every button is
// disabled.

#include "platform/PermissionProvider.h"
#include "widgets/kit/SettingsSection.h"

#include <memory>

class QLabel;
class QPushButton;

namespace pierlane {

class AppNotifications;
class NotificationPermission;
class PermissionSettingsHandoff;
class SerialWorker;

class PermissionGuide : public SettingsSection {
    Q_OBJECT
public:
    using Status = PermissionProvider::Status;

    // `handoff` opens the desktop's settings and brackets each request, whose
    // permission focus session is announced on `notifications`.
    PermissionGuide(PermissionSettingsHandoff& handoff, bool preview, std::shared_ptr<PermissionProvider> provider,
                    AppNotifications& notifications, QWidget* parent = nullptr);
    ~PermissionGuide() override;

    bool isPreview() const { return m_preview; }
    Status microphone() const { return m_microphone; }
    bool requestingMicrophone() const { return m_requesting; }
    NotificationPermission* notifications() const { return m_notifications; }

    // Re-reads the microphone and the notification authorisation (nothing in
    // a preview).
    void refresh();

    QLabel* microphoneState() const { return m_microphoneState; }
    QPushButton* microphoneButton() const { return m_microphoneButton; }
    QLabel* notificationState() const { return m_notificationState; }
    QPushButton* notificationButton() const { return m_notificationButton; }
    // The notification permission's last failure, shown under its row.
    QLabel* notificationError() const { return m_notificationError; }
    // Shown under the microphone row when its settings pane did not open.
    QLabel* microphoneFailure() const { return m_microphoneFailure; }

    // The row texts for a microphone state: the state word and the button
    // title when no request runs.
    static QString microphoneStateText(Status status);
    static QString microphoneButtonTitle(Status status);
    static QString notificationStateText(Status status);
    static QString notificationButtonTitle(Status status);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pressMicrophone();
    void setMicrophone(Status status);
    void updateRows();

    PermissionSettingsHandoff& m_handoff;
    bool m_preview = false;
    std::shared_ptr<PermissionProvider> m_provider;
    AppNotifications& m_notificationCentre;
    std::unique_ptr<SerialWorker> m_worker;
    Status m_microphone = Status::notDetermined;
    bool m_requesting = false;
    NotificationPermission* m_notifications = nullptr;

    QLabel* m_microphoneState = nullptr;
    QPushButton* m_microphoneButton = nullptr;
    QLabel* m_microphoneFailure = nullptr;
    QLabel* m_notificationState = nullptr;
    QPushButton* m_notificationButton = nullptr;
    QLabel* m_notificationError = nullptr;
};

} // namespace pierlane
