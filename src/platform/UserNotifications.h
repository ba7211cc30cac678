#pragma once

// Notifications shown to the user by the desktop, asked for ahead of time: a
// request names its identifier and how many seconds from now it is due; a
// pending request can be withdrawn by identifier until it is shown. Answers
// come back through callbacks on the caller's (main) thread, possibly later.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pierlane {

class UserNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    enum class Authorization { notDetermined, denied, authorized, provisional, ephemeral };

    struct Request {
        QString identifier;
        QString title;
        QString body;
        bool defaultSound = true;
        double interval = 1; // seconds from now, at least 1

        friend bool operator==(const Request&, const Request&) = default;
    };

    // The current permission to show notifications.
    virtual void readAuthorization(std::function<void(Authorization)> done) = 0;
    // Asks for permission: true granted, false refused, nothing when the
    // request itself failed.
    virtual void requestAuthorization(std::function<void(std::optional<bool> granted)> done) = 0;
    // Schedules a request; false when it could not be scheduled. A request
    // with the identifier of a pending one replaces it.
    virtual void add(const Request& request, std::function<void(bool added)> done) = 0;
    // Withdraws the pending request with this identifier, if any.
    virtual void removePending(const QString& identifier) = 0;
    // The identifiers of the requests not yet shown.
    virtual QStringList pendingIdentifiers() const = 0;

signals:
    // A request reached the desktop (`serverId` is its number there), or
    // could not be shown when it was due.
    void delivered(const QString& identifier, quint32 serverId);
    void deliveryFailed(const QString& identifier, const QString& reason);
};

} // namespace pierlane
