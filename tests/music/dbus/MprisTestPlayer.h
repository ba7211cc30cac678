#pragma once

// An MPRIS player for the media helper's tests: a python3-dbus script on a
// private session bus under a player's bus name. It reports one track, takes
// the transport and seek calls (noting each in a log file), and can be told
// to ignore Pause, like a player that takes the call but does not obey.

#include "app/dbus/PrivateSessionBus.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace pierlane::testsupport {

class MprisTestPlayer {
public:
    struct Options {
        QString busName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
        // The player's DesktopEntry (without ".desktop").
        QString desktopEntry = QStringLiteral("spotify");
        QString title = QStringLiteral("Tone Test");
        QStringList artists{QStringLiteral("Test Band"), QStringLiteral("Guest")};
        QString album = QStringLiteral("Fixtures");
        // Empty: the metadata has no track id.
        QString trackId = QStringLiteral("/org/pierlane/track/1");
        qint64 lengthMicroseconds = 180'000'000;
        qint64 positionMicroseconds = 5'000'000;
        // The length and position sent as doubles instead of integers.
        std::optional<double> doubleLength;
        std::optional<double> doublePosition;
        // More metadata entries, as strings (xesam:url, mpris:artUrl, ...).
        QVariantMap extraMetadata;
        bool playing = true;
        // Pause (and PlayPause while playing) is noted but changes nothing.
        bool ignoresPause = false;
    };

    explicit MprisTestPlayer(const PrivateSessionBus& bus);
    // Ends the player if it still runs.
    ~MprisTestPlayer();
    MprisTestPlayer(const MprisTestPlayer&) = delete;
    MprisTestPlayer& operator=(const MprisTestPlayer&) = delete;

    // Starts the player and waits until its name is on the bus.
    bool start(const Options& options);
    void stop();

    QString busName() const { return m_options.busName; }
    qint64 processId() const { return m_process.processId(); }
    // The calls the player took, oldest first ("Pause", "SetPosition <track>
    // <microseconds>", ...).
    QStringList calls() const;

    // This process's environment pointed at the bus, for the programs a
    // test starts (the helper, the player).
    static QProcessEnvironment environment(const QString& busAddress);
    // One run of the program's media helper mode on that bus, to its end:
    // exit status (-1 when it crashed or was stopped at the time-out) and
    // standard output.
    static std::pair<int, QByteArray> runHelper(const QString& busAddress, const QStringList& words,
                                                int timeoutMs = 20000);

private:
    const PrivateSessionBus& m_bus;
    QTemporaryDir m_dir;
    Options m_options;
    QProcess m_process;
};

} // namespace pierlane::testsupport
