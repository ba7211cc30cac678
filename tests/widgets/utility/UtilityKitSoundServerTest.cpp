// The kit's sound toggles against a real PulseAudio server of the test's own
// (a null output and a null input, its socket and folders in a temporary
// folder) through the real pactl: the level set is the server's level, and
// once the server is gone a toggle keeps the state it showed and says so.
#include "widgets/utility/UtilityKit.h"

#include "platform/linux/LinuxSystemControls.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Owns the server process for the length of a test. The constructor starts it and waits until it
// answers; on any failure ready() stays false, so check that before using the rest.
class KitSoundServer {
public:
    KitSoundServer()
    {
        if (!m_dir.isValid())
            return;
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        for (const char* folder : {"home", "config", "runtime"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
        // A runtime folder is expected to be accessible to its owner alone, mode 0700.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        // These variables could lead the daemon or pactl to the user's own session and sound
        // server, so they are taken out of the copied environment.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER", "PULSE_RUNTIME_PATH"})
            m_environment.remove(QString::fromLatin1(name));
        m_daemon.setProcessEnvironment(m_environment);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        // The -n option skips the default startup script, so just the modules named here are
        // loaded. Without daemonizing the server stays a direct child that state() and kill() can
        // handle, and an idle time of -1 keeps it from exiting between pactl calls.
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                        QStringLiteral("module-null-source")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // Has to be set before the wait below, because pactl() builds its --server argument from
        // it.
        m_address = QStringLiteral("unix:") + socket;
        m_ready = waitUntil([&] {
            // Ends the wait at once if the server has died. The state check after the wait then
            // turns that into not ready.
            if (m_daemon.state() == QProcess::NotRunning)
                return true;
            // The null input is loaded last, so an answer about the default source means the
            // output is there too. Checking the socket first avoids starting pactl before there is
            // anything to connect to.
            return QFileInfo::exists(socket) && pactl({QStringLiteral("get-source-mute"), QStringLiteral("@DEFAULT_SOURCE@")})
                                                      .contains(QStringLiteral("Mute:"));
        }, 20000) && m_daemon.state() == QProcess::Running;
    }
    ~KitSoundServer() { stop(); }

    void stop()
    {
        // Allows a second call: the test stops the server itself and the destructor does so again.
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.kill();
        // Waits for the process to end, so that requests made after stop() find no server.
        m_daemon.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }
    QString address() const { return m_address; }
    // pactl's output on this server; empty when it failed.
    QString pactl(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + m_address} + arguments);
        if (!process.waitForFinished(5000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private:
    // Declared first and so destroyed last, which keeps the folder in place until the daemon
    // object is gone.
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_daemon;
    QString m_address;
    // Records that the server came up. It is not cleared by stop().
    bool m_ready = false;
};

} // namespace

TEST(UtilityKitSoundServerTest, volumeAndMicrophoneFollowTheServerAndKeepTheirStateWhenItIsGone)
{
    const QString pactlPath = LinuxSystemControls::Programs::standard().pactl;
    // Missing tools skip the test, while a server that fails to start although they are installed
    // makes it fail below.
    if (pactlPath.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "pulseaudio and pactl are needed (scripts/setup installs them)";
    KitSoundServer server;
    ASSERT_TRUE(server.ready()) << "the private PulseAudio server did not start";

    LinuxSystemControls::Programs programs;
    programs.pactl = pactlPath;
    UtilityKit kit(false);
    // The kit gets the private server's address explicitly, so its changes do not reach the user's
    // sound settings.
    kit.setSystemControls(
        std::make_shared<LinuxSystemControls>(programs, LinuxSystemControls::Endpoints{QString(), server.address(), QString()}));

    kit.setVolume(0.42);
    ASSERT_TRUE(waitUntil([&] { return kit.volume() == 0.42; })) << kit.systemStatus().toStdString();
    // Asks the server itself, independently of the kit: a level of 0.42 has to arrive as 42%.
    EXPECT_TRUE(server.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}).contains(QStringLiteral("42%")));
    EXPECT_FALSE(kit.muted());

    kit.toggleMute();
    ASSERT_TRUE(waitUntil([&] { return kit.muted(); }));
    EXPECT_EQ(server.pactl({QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")}).trimmed(), QStringLiteral("Mute: yes"));

    kit.toggleMicMute();
    // The status is awaited before the server is asked, since the toggle takes effect some time
    // after the call.
    ASSERT_TRUE(waitUntil([&] { return kit.micStatus() == QStringLiteral("Muted"); }));
    EXPECT_TRUE(kit.micMuted());
    EXPECT_EQ(server.pactl({QStringLiteral("get-source-mute"), QStringLiteral("@DEFAULT_SOURCE@")}).trimmed(), QStringLiteral("Mute: yes"));

    server.stop();
    kit.toggleMicMute();
    ASSERT_TRUE(waitUntil([&] { return kit.micStatus() == QStringLiteral("Could not change the microphone"); }));
    // The failed toggle would have unmuted the microphone, so the flag must still be true although
    // the status text has changed.
    EXPECT_TRUE(kit.micMuted());
    kit.setVolume(0.1);
    ASSERT_TRUE(waitUntil([&] { return kit.systemStatus() == QStringLiteral("Could not change the volume"); }));
    // The rejected 0.1 must not linger in the kit: the last level the server accepted stays on
    // show, and so does the mute.
    EXPECT_DOUBLE_EQ(kit.volume(), 0.42);
    EXPECT_TRUE(kit.muted());
}
