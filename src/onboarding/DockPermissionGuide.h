#pragma once

// The view through which the user connects the optional permissions, at the
// end of the welcome (compact: the one-row step-by-step guide) and on the
// Permissions settings page (the full walkthrough). It gathers the state of
// every permission into one connection table, keeps the permission monitor
// polling while it is on screen, and carries out each connect action: a
// request, the settings hand-off, or the part of the application that owns
// the permission. Where the settings hand-off cannot open a pane, the guide
// shows the hand-off's failure sentence on the permission's step.

#include "dock/model/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppNotifications;
class CalendarService;
class DockStore;
class LinearPermissionGuide;
class NotificationPermission;
class PermissionMonitor;
class PermissionSettingsHandoff;
class PermissionWalkthrough;
class SerialWorker;
class SystemAppearance;
class UserDefaults;
class WeatherService;

// The services that own a permission the guide connects: the calendar for
// the reminders, the weather for the location. An absent one: its connect
// action does nothing.
struct DockPermissionServices {
    CalendarService* calendar = nullptr;
    WeatherService* weather = nullptr;
    // The session's permission picture, its trip to the desktop's settings,
    // its notification centre and its appearance, which the guide shows,
    // connects through and follows; the root hands every one.
    PermissionMonitor* permissions = nullptr;
    PermissionSettingsHandoff* permissionHandoff = nullptr;
    AppNotifications* notifications = nullptr;
    SystemAppearance* appearance = nullptr;
    // The user defaults the welcome's end is written to, where the store
    // reads it when it is created.
    UserDefaults* defaults = nullptr;
};

class DockPermissionGuide : public QWidget {
    Q_OBJECT
public:
    static inline const QString automationDetail =
        QStringLiteral("Browser-specific access is checked when you connect a browser in Permissions.");
    static inline const QString weatherLocationDetail =
        QStringLiteral("Location access is checked when you connect Weather.");

    DockPermissionGuide(DockStore& store, bool compact, std::function<void()> onFinish = {},
                        QWidget* parent = nullptr, DockPermissionServices services = {});
    ~DockPermissionGuide() override;

    bool compact() const { return m_compact; }
    // The connection table as it stands now, one entry per permission.
    PermissionGuideConnections connections() const;
    // The connect action handed to both guide views.
    void connect(OnboardingPermission permission);

    // The permission whose request this guide has in flight (only the
    // microphone is ever requested here).
    std::optional<OnboardingPermission> requesting() const { return m_requesting; }
    // Whether this guide holds one of the monitor's polling clients.
    bool isPolling() const { return m_polling; }
    // Shows `text` on `permission`'s step of the compact guide.
    void showFailure(OnboardingPermission permission, const QString& text);

    // The guide view shown: the step-by-step guide when compact, else the
    // walkthrough.
    LinearPermissionGuide* linearGuide() const { return m_linear; }
    PermissionWalkthrough* walkthrough() const { return m_walkthrough; }
    NotificationPermission* notifications() const { return m_notifications; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshConnections();
    void connectMicrophone();
    void reportHandoff(OnboardingPermission permission, bool opened);

    QPointer<DockStore> m_store;
    // The store's monitor goes with the store.
    QPointer<PermissionMonitor> m_permissions;
    PermissionSettingsHandoff& m_handoff;
    AppNotifications& m_appNotifications;
    QPointer<CalendarService> m_calendar;
    QPointer<WeatherService> m_weather;
    bool m_compact = false;
    std::function<void()> m_onFinish;
    NotificationPermission* m_notifications = nullptr;
    std::unique_ptr<SerialWorker> m_worker;
    std::optional<OnboardingPermission> m_requesting;
    bool m_polling = false;
    LinearPermissionGuide* m_linear = nullptr;
    PermissionWalkthrough* m_walkthrough = nullptr;
};

} // namespace pierlane
