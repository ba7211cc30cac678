#pragma once

// Notifications through the desktop's notification daemon
// (org.freedesktop.Notifications on the session bus). The daemon shows a
// notice at once, so a request waits in a timer of this process until it is
// due and is then sent with Notify; nothing is shown while the process is not
// running. Permission follows the daemon: `authorized` while one owns the
// name, `notDetermined` otherwise, and asking fails without one.

#include "platform/UserNotifications.h"

#include <QHash>
#include <QString>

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

    // Whether this process is connected to the bus the notices go to.
    bool reachesSessionBus() const;
    // Whether a daemon owns the notifications name now.
    bool daemonPresent() const;

private:
    void show(const Request& request);

    QString m_connectionName;
    QHash<QString, QTimer*> m_timers;
};

} // namespace pierlane
