#pragma once

// Notifications for tests: the permission, the outcome of adding and whether
// answers come at once or wait for release() are set by the test; requests
// are recorded and never shown.

#include "platform/UserNotifications.h"

#include <QList>
#include <QMap>

namespace pierlane {

class MemoryUserNotifications : public UserNotifications {
    Q_OBJECT
public:
    using UserNotifications::UserNotifications;

    Authorization authorization = Authorization::authorized;
    // What requestAuthorization() answers; nothing is an error.
    std::optional<bool> grant = true;
    bool addSucceeds = true;
    // Answers wait in a queue until release() when true.
    bool holdAnswers = false;
    // Only the answers to add() wait.
    bool holdAdds = false;

    void readAuthorization(std::function<void(Authorization)> done) override;
    void requestAuthorization(std::function<void(std::optional<bool>)> done) override;
    void add(const Request& request, std::function<void(bool)> done) override;
    void removePending(const QString& identifier) override;
    QStringList pendingIdentifiers() const override { return m_pending.keys(); }

    // Runs the held answers in order, including those queued while running.
    void release();
    int heldAnswers() const { return int(m_held.size()); }

    std::optional<Request> pending(const QString& identifier) const;
    const QList<Request>& added() const { return m_added; }
    const QStringList& removed() const { return m_removed; }
    int authorizationRequests() const { return m_authorizationRequests; }

private:
    void answer(std::function<void()> work, bool adding = false);

    QMap<QString, Request> m_pending;
    QList<Request> m_added;
    QStringList m_removed;
    QList<std::function<void()>> m_held;
    int m_authorizationRequests = 0;
};

} // namespace pierlane
