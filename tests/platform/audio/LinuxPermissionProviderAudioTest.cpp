// The microphone against a real PulseAudio server of the test's own.
//
// The server runs in the foreground in user mode (-n: no default modules,
// only those the test names) with its home, configuration and runtime
// folders in a temporary folder and its socket there. As root PulseAudio
// only warns that it is "not intended to be run as root" and runs all the
// same; --system is not wanted (it would take the system-wide paths).
// Anonymous access on the socket spares the cookie file.
#include "platform/linux/LinuxPermissionProvider.h"
#include "platform/linux/PulseCaptureSources.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::waitUntil;
using Status = PermissionProvider::Status;

namespace {

class PrivateSoundServer {
public:
    // `modules`: module lines as "-L" takes them ("module-null-source").
    explicit PrivateSoundServer(const QStringList& modules)
    {
        if (!m_dir.isValid())
            return;
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        for (const char* folder : {"home", "config", "runtime"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        // Nothing of the session: no bus, no display, no other server.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER", "PULSE_RUNTIME_PATH"})
            environment.remove(QString::fromLatin1(name));
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(m_dir.filePath(QStringLiteral("log")));

        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("-L"),
                              QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)};
        for (const QString& module : modules)
            arguments << QStringLiteral("-L") << module;
        m_daemon.start(QStringLiteral("pulseaudio"), arguments);
        if (!m_daemon.waitForStarted(10000))
            return;
        m_address = QStringLiteral("unix:") + socket;
        // Ready once every module is loaded: the server lists them all.
        const qsizetype wanted = modules.size() + 1;
        m_ready = waitUntil([&] {
            if (m_daemon.state() == QProcess::NotRunning)
                return true;
            if (!QFileInfo::exists(socket))
                return false;
            QProcess pactl;
            pactl.setProcessEnvironment(environment);
            pactl.start(QStringLiteral("pactl"), {QStringLiteral("-s"), m_address, QStringLiteral("list"),
                                                  QStringLiteral("short"), QStringLiteral("modules")});
            if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
                return false;
            return pactl.readAllStandardOutput().trimmed().split('\n').size() >= wanted;
        }, 20000) && m_daemon.state() == QProcess::Running;
    }

    ~PrivateSoundServer()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    bool ready() const { return m_ready; }
    QString address() const { return m_address; }
    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    bool m_ready = false;
};

// A socket that takes connections (the kernel queues them) and never says a
// word.
class SilentSocket {
public:
    explicit SilentSocket(const QString& path)
    {
        const QByteArray local = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(local.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, local.constData(), size_t(local.size()));
        m_descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_descriptor < 0)
            return;
        m_listening = ::bind(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
            && ::listen(m_descriptor, 8) == 0;
    }
    ~SilentSocket()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    bool listening() const { return m_listening; }

private:
    int m_descriptor = -1;
    bool m_listening = false;
};

LinuxPermissionProvider::Endpoints onServer(const QString& address)
{
    LinuxPermissionProvider::Endpoints endpoints;
    endpoints.soundServer = address;
    return endpoints;
}

} // namespace

TEST(LinuxPermissionProviderAudio, MicrophoneIsACaptureSourceNotAMonitor)
{
    struct Case {
        const char* name;
        QStringList modules;
        Status expected;
    };
    const std::vector<Case> cases{
        {"a capture source", {QStringLiteral("module-null-source source_name=microphone")}, Status::authorized},
        // A sink brings its monitor source, which only plays back what goes
        // out.
        {"only an output and its monitor", {QStringLiteral("module-null-sink sink_name=speakers")},
         Status::notDetermined},
        {"an output and a capture source",
         {QStringLiteral("module-null-sink sink_name=speakers"),
          QStringLiteral("module-null-source source_name=microphone")},
         Status::authorized},
        {"nothing at all", {}, Status::notDetermined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSoundServer server(c.modules);
        ASSERT_TRUE(server.ready()) << "pulseaudio did not start: " << server.log().toStdString();
        LinuxPermissionProvider provider(onServer(server.address()), PulseCaptureSources::present);
        EXPECT_EQ(provider.microphone(), c.expected);
        // Nothing prompts here: asking reads again.
        EXPECT_EQ(provider.requestMicrophone(), c.expected);
    }
}

TEST(LinuxPermissionProviderAudio, FindsTheServerInTheEnvironmentAndReadsOffTheMainThread)
{
    PrivateSoundServer server({QStringLiteral("module-null-source source_name=microphone")});
    ASSERT_TRUE(server.ready()) << "pulseaudio did not start: " << server.log().toStdString();
    ScopedEnvironment pulse("PULSE_SERVER", server.address().toLocal8Bit());
    LinuxPermissionProvider provider({}, PulseCaptureSources::present);
    std::vector<std::future<Status>> reads;
    for (int i = 0; i < 3; ++i)
        reads.push_back(std::async(std::launch::async, [&provider] { return provider.microphone(); }));
    for (std::future<Status>& read : reads)
        EXPECT_EQ(read.get(), Status::authorized);
}

TEST(LinuxPermissionProviderAudio, NoServerMeansNotDetermined)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // Nobody listens at the address.
    LinuxPermissionProvider absent(onServer(QStringLiteral("unix:") + folder.filePath(QStringLiteral("native"))),
                                   PulseCaptureSources::present);
    EXPECT_EQ(absent.microphone(), Status::notDetermined);
    EXPECT_EQ(absent.requestMicrophone(), Status::notDetermined);

    // Something listens but never answers: the read gives up at its
    // deadline instead of waiting for ever.
    const QString silentPath = folder.filePath(QStringLiteral("silent"));
    SilentSocket silent(silentPath);
    ASSERT_TRUE(silent.listening());
    LinuxPermissionProvider waiting(onServer(QStringLiteral("unix:") + silentPath), PulseCaptureSources::present);
    EXPECT_EQ(waiting.microphone(), Status::notDetermined);
}
