#pragma once

#include <QObject>

namespace pierlane {

class UserDefaults;

// The focus timer's countdown, kept across launches in the user defaults.
class FocusService : public QObject {
    Q_OBJECT

public:
    FocusService(bool preview, UserDefaults* defaults, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }
    UserDefaults* defaults() const { return m_defaults; }

    // Resumes the countdown after a pause.
    void resume();
    // Stops the completion timer and keeps the countdown's state.
    void suspend();

    bool isSuspended() const { return m_suspended; }
    int resumeCount() const { return m_resumeCount; }
    int suspendCount() const { return m_suspendCount; }

private:
    bool m_preview = false;
    UserDefaults* m_defaults = nullptr;
    bool m_suspended = true;
    int m_resumeCount = 0;
    int m_suspendCount = 0;
};

} // namespace pierlane
