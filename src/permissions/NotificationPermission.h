#pragma once

// The model behind every control that connects notifications: it knows the
// current authorisation, asks for it when it was never asked, and otherwise
// sends the user to the notification settings. One instance per view that
// shows it, for as long as that view is on screen. The three system
// operations are injected; the defaults use the session's PermissionProvider
// off the main thread and the settings hand-off. Main thread only.

#include "platform/PermissionProvider.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppNotifications;
class PermissionSettingsHandoff;

class NotificationPermission : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    using Status = PermissionProvider::Status;
    // Reads the authorisation; answers once, on the main thread.
    using Read = std::function<void(std::function<void(Status)> answer)>;
    // Asks for authorisation; answers once, on the main thread, with the
    // failure when the request failed.
    using Request = std::function<void(std::function<void(std::optional<QString> failure)> answer)>;
    // Opens the notification settings; false when they could not open.
    using OpenSettings = std::function<bool()>;

    static inline const QString requestFailedText = QStringLiteral("Could not request notifications. Try again.");

    // `handoff` is the trip to the desktop's settings that brackets each
    // request. The defaults over `provider` read and request on a worker
    // thread and open the Notifications pane through `handoff`. A request's
    // permission focus session is announced on `notifications`.
    NotificationPermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                           std::shared_ptr<PermissionProvider> provider, QObject* parent = nullptr);
    NotificationPermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications, Read read,
                           Request request, OpenSettings openSettings, QObject* parent = nullptr);
    ~NotificationPermission() override;

    Status status() const { return m_status; }
    bool requesting() const { return m_requesting; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // Re-reads `status`; dropped while anything is in flight.
    void refresh();
    // The connect button: prompts when never asked, otherwise opens the
    // settings (a pane that does not open leaves the hand-off's failure text
    // in `error`). Nothing while a connect is in flight.
    void connect();
    // The owning view left the screen: whatever is in flight writes nothing
    // more, and `requesting` is false at once.
    void stop();

signals:
    void statusChanged();
    void requestingChanged();
    void errorChanged();

private:
    void setStatus(Status status);
    void setRequesting(bool requesting);
    void setError(const std::optional<QString>& error);

    PermissionSettingsHandoff& m_handoff;
    AppNotifications& m_notifications;
    Read m_read;
    Request m_request;
    OpenSettings m_openSettings;
    Status m_status = Status::notDetermined;
    bool m_requesting = false;
    std::optional<QString> m_error;
    bool m_busy = false;
    int m_revision = 0;
};

} // namespace pierlane
