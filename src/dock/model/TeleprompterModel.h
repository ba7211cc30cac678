#pragma once

// The script reader's model. Only its pause and voice state are here so far: other parts of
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
    // One model for the session, owned by whoever builds the store (the
    // application root in the shell) and handed to its users.
    explicit TeleprompterModel(UserDefaults& defaults, QObject* parent = nullptr);

    // Stops the reader where it is. No result, no failure.
    void pause();

    // How many times the reader was paused since it was created.
    int pauseCount() const { return m_pauseCount; }

    // The reader's voice state: it follows the speaker now, and it has
    // reached the end of the script. Either holds an open notch on the
    // script tab. Set by the reader; nothing sets them until it exists.
    bool isRunning() const { return m_running; }
    bool hasReachedEnd() const { return m_reachedEnd; }
    void setVoiceState(bool running, bool reachedEnd);

    UserDefaults& defaults() const { return m_defaults; }

signals:
    void paused();
    void voiceStateChanged();

private:
    UserDefaults& m_defaults;
    int m_pauseCount = 0;
    bool m_running = false;
    bool m_reachedEnd = false;
};

} // namespace pierlane
