#pragma once

// Notifications through the desktop's notification daemon
// (org.freedesktop.Notifications on the session bus). The daemon shows a
// notice at once, so a request waits in a timer of this process until it is
// due and is then sent with Notify; nothing is shown while the process is not
// running. Permission follows the daemon: `authorized` while one owns the
// name, `notDetermined` otherwise, and asking fails without one.
//
// The connection to the bus is made by open() or by the first call that needs
// it, not by the constructor: the application makes its notices before the
// dock's first frame, which has no use for the bus.

#include "platform/UserNotifications.h"

#include <QHash>
#include <QString>

class QDBusConnection;
class QTimer;

namespace pierlane {

class FreedesktopUserNotifications : public UserNotifications {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString applicationName = QStringLiteral("PierLane");
    // How long one call to the bus may take, in milliseconds.
    static constexpr int callDeadlineMs = 2000;

    // `busAddress` empty: the session bus of the environment.
    explicit FreedesktopUserNotifications(QString busAddress = {}, QObject* parent = nullptr);
    ~FreedesktopUserNotifications() override;

    void readAuthorization(std::function<void(Authorization)> done) override;
    void requestAuthorization(std::function<void(std::optional<bool>)> done) override;
    void add(const Request& request, std::function<void(bool)> done) override;
    void removePending(const QString& identifier) override;
    QStringList pendingIdentifiers() const override { return m_timers.keys(); }

    // Connects to the bus, once; later calls do nothing.
    void open() const;
    // Whether there is a bus to connect to (an address was given or the
    // environment names one); asks nothing of the bus.
    bool hasBusAddress() const { return !m_busAddress.isEmpty(); }
    // Whether this process is connected to the bus the notices go to
    // (connecting first when not yet opened).
    bool reachesSessionBus() const;
    // Whether a daemon owns the notifications name now.
    bool daemonPresent() const;

private:
    void show(const Request& request);
    QDBusConnection notificationBus() const;

    QString m_busAddress;
    QString m_connectionName;
    mutable bool m_opened = false;
    QHash<QString, QTimer*> m_timers;
};

} // namespace pierlane
