#pragma once

// A PulseAudio server of a test's own: a null output and a null input, its
// socket, home and runtime folders in a fresh temporary folder, so nothing
// of the machine's own sound setup is read or changed. pactl reaches it by
// `address()` (PULSE_SERVER or --server).

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <optional>

namespace pierlane::testsupport {

class PrivateSoundServer {
public:
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    PrivateSoundServer()
        : PrivateSoundServer(QString())
    {
    }
    // A server whose socket is where a client whose XDG_RUNTIME_DIR is
    // `runtime` looks by default: "pulse/native" in it, the "pulse" folder
    // made as the server starts.
    explicit PrivateSoundServer(const QString& runtime)
    {
        if (!m_dir.isValid())
            return;
        for (const char* folder : {"home", "config", "runtime"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
        const QString runtimeFolder = runtime.isEmpty() ? m_dir.filePath(QStringLiteral("runtime")) : runtime;
        const QString socket = runtime.isEmpty() ? m_dir.filePath(QStringLiteral("native"))
                                                 : runtime + QStringLiteral("/pulse/native");
        if (!runtime.isEmpty())
            QDir().mkpath(runtime + QStringLiteral("/pulse"));
        for (const QString& folder : {runtimeFolder, QFileInfo(socket).absolutePath()})
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER", "PULSE_RUNTIME_PATH"})
            m_environment.remove(QString::fromLatin1(name));
        m_daemon.setProcessEnvironment(m_environment);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                        QStringLiteral("module-null-source")});
        if (!m_daemon.waitForStarted(10000))
            return;
        m_address = QStringLiteral("unix:") + socket;
        m_ready = waitUntil([&] {
            if (m_daemon.state() == QProcess::NotRunning)
                return true;
            return QFileInfo::exists(socket) && pactl({QStringLiteral("get-source-mute"), QStringLiteral("@DEFAULT_SOURCE@")})
                                                      .contains(QStringLiteral("Mute:"));
        }, 20000) && m_daemon.state() == QProcess::Running;
    }
    ~PrivateSoundServer() { stop(); }

    void stop()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }
    QString address() const { return m_address; }
    // pactl's output on this server; empty when it failed.
    QString pactl(const QStringList& arguments) const { return runPactl(arguments).value_or(QString()); }

    // Whether pactl ran on this server and exited with 0 (some commands
    // print nothing when they succeed).
    bool run(const QStringList& arguments) const { return runPactl(arguments).has_value(); }
    // Adds a null sink named `name` that describes itself as `description`.
    bool loadNullSink(const QString& name, const QString& description) const
    {
        return !pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                       QStringLiteral("sink_name=") + name,
                       QStringLiteral("sink_properties=device.description=") + description})
                    .isEmpty();
    }

private:
    // pactl on this server: its output when it exited normally with 0.
    std::optional<QString> runPactl(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + m_address} + arguments);
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_daemon;
    QString m_address;
    bool m_ready = false;
};

} // namespace pierlane::testsupport
