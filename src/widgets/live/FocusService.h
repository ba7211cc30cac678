#pragma once

#include "widgets/live/FocusSession.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class QTimer;

namespace pierlane {

class UserDefaults;

// The focus timer's countdown, kept across launches in the user defaults.
class FocusService : public QObject {
    Q_OBJECT

public:
    static inline const QString sessionKey = QStringLiteral("focusSession");

    FocusService(bool preview, UserDefaults* defaults, QObject* parent = nullptr);
    ~FocusService() override;

    bool isPreview() const { return m_preview; }
    UserDefaults* defaults() const { return m_defaults; }

    // Resumes the countdown after a pause.
    void resume();
    // Stops the completion timer and keeps the countdown's state.
    void suspend();

    bool isSuspended() const { return m_suspended; }
    int resumeCount() const { return m_resumeCount; }
    int suspendCount() const { return m_suspendCount; }

    const FocusSession& session() const { return m_session; }
    void setSession(const FocusSession& session);

    // The session has a deadline still ahead.
    bool running() const;
    bool isRunning(const QDateTime& date) const;
    // The spent share of the session at `date`, 0…1.
    double progress(const QDateTime& date) const;
    // The seconds left at `date` as "mm:ss".
    QString text(const QDateTime& date) const;

    // The completion notice: nothing is announced outside the dock yet, so
    // these only keep the session's bookkeeping.
    void cancelAlert();
    void scheduleAlert(bool requestPermission);
    // Writes the session to the defaults (not for a preview service).
    void save();
    // Arms a one-shot timer at the deadline that completes the session.
    void armCompletion();
    // Back to the full length (a new one of `minutes`, 1…120, when given),
    // stopped and saved.
    void reset(std::optional<int> minutes = std::nullopt);

signals:
    void sessionChanged();

private:
    void complete();
    void load();

    bool m_preview = false;
    UserDefaults* m_defaults = nullptr;
    bool m_suspended = true;
    int m_resumeCount = 0;
    int m_suspendCount = 0;
    FocusSession m_session;
    QTimer* m_completion = nullptr;
};

} // namespace pierlane
