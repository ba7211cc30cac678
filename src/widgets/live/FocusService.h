#pragma once

// The focus timer: one countdown session that the user starts, pauses and
// resets, kept across launches in the user defaults ("focusSession",
// "focusAlerts"), completed by its own timer at the deadline and, when asked,
// announced by a desktop notification. It never keeps the machine awake.

#include "widgets/live/FocusSession.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QTimer;

namespace pierlane {

class UserDefaults;
class UserNotifications;

class FocusService : public QObject {
    Q_OBJECT

public:
    static inline const QString sessionKey = QStringLiteral("focusSession");
    static inline const QString alertsKey = QStringLiteral("focusAlerts");
    // Where a stored session that could not be read is kept before the
    // first save replaces it.
    static inline const QString unreadableSessionKey = QStringLiteral("focusSession.unreadable");
    static inline const QString deniedMessage =
        QStringLiteral("Enable notifications in System Settings for focus alerts.");
    static inline const QString failedMessage = QStringLiteral("Could not schedule the focus alert.");
    static inline const QString alertTitle = QStringLiteral("Focus complete");
    static inline const QString alertBody = QStringLiteral("Take a moment to recharge.");
    static constexpr int completionToleranceMs = 250;

    // What the service is handed besides the defaults.
    struct Environment {
        // The desktop's notifications; none: nothing is ever scheduled.
        UserNotifications* notifications = nullptr;
        // Whether this copy may post notices at all (the application
        // decides: on this desktop, when it reaches a session bus); one that
        // may not leaves the notifications alone and says nothing.
        bool installed = false;
        // The current moment; absent: the system clock.
        std::function<QDateTime()> now;
    };

    FocusService(bool preview, UserDefaults* defaults, QObject* parent = nullptr);
    FocusService(bool preview, UserDefaults* defaults, Environment environment, QObject* parent = nullptr);
    ~FocusService() override;

    bool isPreview() const { return m_preview; }
    UserDefaults* defaults() const { return m_defaults; }
    // Hands in the notifications later (the store gets them after creating
    // the service's owner).
    void setNotifications(UserNotifications* notifications, bool installed);

    const FocusSession& session() const { return m_session; }
    void setSession(const FocusSession& session);
    bool alerts() const { return m_alerts; }
    const std::optional<QString>& status() const { return m_status; }
    bool running() const { return m_session.running(); }

    // Starts or pauses at `at` (the current moment when absent).
    void toggle(std::optional<QDateTime> at = std::nullopt);
    // A fresh, ready session; `minutes` (clamped to 1...120) sets a new length.
    void reset(std::optional<int> minutes = std::nullopt);
    void setAlerts(bool on);
    // The remaining time as minutes and seconds ("24:59", "120:00").
    QString text(const QDateTime& at) const;
    // How much of the session has passed, 0...1.
    double progress(const QDateTime& at) const;

    // The dock's services start: completes a session that is due, arms the
    // completion timer and re-issues the notification of a running session.
    void resume();
    // The dock's services stop: drops the timer and keeps the session.
    void suspend();

    bool isSuspended() const { return m_suspended; }
    int resumeCount() const { return m_resumeCount; }
    int suspendCount() const { return m_suspendCount; }
    // The armed completion timer's due moment, if one is armed.
    bool completionArmed() const;
    // Runs what the completion timer runs (for callers that drive time).
    void completeIfDue();

    QDateTime now() const;

signals:
    void sessionChanged();
    void alertsChanged();
    void statusChanged();

private:
    void load();
    void save();
    void cancelAlert();
    void armCompletion();
    void scheduleAlert(bool requestPermission);
    void setStatus(const std::optional<QString>& status);
    bool expireIfDue(const QDateTime& at);
    void changeSession(const FocusSession& session);

    bool m_preview = false;
    UserDefaults* m_defaults = nullptr;
    Environment m_environment;
    FocusSession m_session;
    bool m_alerts = false;
    std::optional<QString> m_status;
    QTimer* m_completionTimer = nullptr;
    // The current notification task: answers carry the number they were
    // started with and stop when it is no longer current.
    quint64 m_alertTask = 0;
    bool m_alertTaskActive = false;
    std::optional<QByteArray> m_unreadableSession;
    bool m_suspended = true;
    int m_resumeCount = 0;
    int m_suspendCount = 0;
};

} // namespace pierlane
