#pragma once

// The script reader's model. Only its pause is here so far: other parts of
// the application (presentation mode) stop the reader through it. The reader
// itself (voice following, scrolling ticker, reading timeline) is not built
// yet, so pausing has nothing to stop but is counted, so that callers can be
// checked.

#include <QObject>

namespace pierlane {

class UserDefaults;

class TeleprompterModel : public QObject {
    Q_OBJECT

public:
    // The reader's single model, created on first use with the standard user
    // defaults.
    static TeleprompterModel& shared();

    explicit TeleprompterModel(UserDefaults& defaults, QObject* parent = nullptr);

    // Stops the reader where it is. No result, no failure.
    void pause();

    // How many times the reader was paused since it was created.
    int pauseCount() const { return m_pauseCount; }

    UserDefaults& defaults() const { return m_defaults; }

signals:
    void paused();

private:
    UserDefaults& m_defaults;
    int m_pauseCount = 0;
};

} // namespace pierlane
