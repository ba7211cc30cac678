#pragma once

// The session's conditions on Linux, each from the service that owns it:
// - sleep: logind's PrepareForSleep signal on the system bus, each one also
//   passed on as a sleep notice, and its PreparingForSleep property at start;
// - the session: the logind session object's Active and LockedHint
//   properties (read at start, followed through PropertiesChanged) and its
//   Lock and Unlock signals;
// - the screen saver: ActiveChanged of org.freedesktop.ScreenSaver and
//   org.gnome.ScreenSaver on the session bus (GetActive at start); an active
//   screen saver counts as a locked screen;
// - display sleep: the DPMS power level of the X display, polled on a
//   background thread (the extension sends no events), where an X display
//   and the extension exist.
// A sleep delay is a logind delay inhibitor on the same system bus, asked
// for in the background and held from logind's answer on.
// Every read is asynchronous with a short deadline, so a missing or hung
// service never holds up the main thread; what cannot be read counts as
// awake, active and unlocked. A change announced while the first read of the
// same state was under way wins over that read's answer.

#include "platform/SessionState.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace pierlane {

class SerialWorker;

class LogindSessionState final : public SessionState {
    Q_OBJECT

public:
    static inline const QString loginService = QStringLiteral("org.freedesktop.login1");
    static inline const QString loginPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    static inline const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    // How long a D-Bus read may take before its state counts as unknown.
    static constexpr int readTimeoutMs = 3000;
    // How often the DPMS power level is read.
    static constexpr int displayPollMs = 3000;

    struct Options {
        QString systemBusAddress;  // empty: the system bus
        QString sessionBusAddress; // empty: the session bus
        // The logind session to follow; empty: $XDG_SESSION_ID, else the
        // caller's own session ("auto").
        QString sessionId;
        // The X display whose DPMS level is read; empty: $DISPLAY; none at
        // all: the displays are never reported asleep.
        QString displayName;
    };

    // Whether a display is powered down, from the DPMS extension's answer:
    // only while DPMS is enabled and the level is standby, suspend or off.
    static bool displayAsleep(bool capable, bool enabled, quint16 powerLevel);

    explicit LogindSessionState(Options options = {}, QObject* parent = nullptr);
    ~LogindSessionState() override;

    std::unique_ptr<SleepDelayLock> delaySleep(const QString& reason) override;

private slots:
    void onPrepareForSleep(bool start);
    void onSessionLock();
    void onSessionUnlock();
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);
    void onFreedesktopScreenSaver(bool active);
    void onGnomeScreenSaver(bool active);

private:
    // One input with its value and a count of the signals that set it: a
    // read's answer counts only when no signal came while it was under way.
    struct Input {
        bool value = false;
        quint64 serial = 0;
    };

    void followSession(const QString& path);
    void readSessionProperties();
    void readProperty(bool system, const QString& service, const QString& path, const QString& interface,
                      const QString& name, Input& input);
    void readScreenSaver(const QString& service, const QString& path, Input& input);
    void announce(Input& input, bool value);
    void beginRead();
    void endRead();
    void pollDisplay();
    void recompute();

    Options m_options;
    // The names of the connections of our own to buses given by address;
    // the buses themselves are these handles, which are the process's
    // shared connections where no address was given.
    QString m_systemName;
    QString m_sessionName;
    QDBusConnection m_systemBus{QString()};
    QDBusConnection m_sessionBus{QString()};
    QString m_sessionPath;
    Input m_sleeping;
    Input m_sessionActive{true, 0};
    Input m_sessionLocked;
    Input m_freedesktopSaver;
    Input m_gnomeSaver;
    bool m_displayAsleep = false;
    int m_pendingReads = 0;
    bool m_displayFollowed = false;

    struct DisplayProbe;
    std::shared_ptr<DisplayProbe> m_probe;
    std::unique_ptr<SerialWorker> m_worker;
    QTimer m_displayPoll;
};

} // namespace pierlane
