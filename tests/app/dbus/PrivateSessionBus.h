/*
 * Runs dbus-daemon as a child process from a configuration written to a temporary folder, and
 * reads the address it prints. Everything else hangs on that address: send() passes it to
 * dbus-send through the environment, and nameHasOwner() searches the text send() returns. A start
 * that fails throws nothing and leaves the address empty, so check address() before using the bus.
 */
#pragma once

// A session bus of our own (dbus-daemon on a private socket) that can start
// no service by activation, so that nothing installed on the machine answers
// in place of what a test registers.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pierlane::testsupport {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // No service directory is named here, which is what leaves the daemon nothing to activate.
        // The open policy lets a test claim whatever name it needs.
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                        QStringLiteral("--nofork")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // Waits for a whole line, since the address may arrive in pieces. The loop also ends when
        // a wait times out or the daemon exits.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateSessionBus() { stop(m_daemon); }

    QString address() const { return m_address; }
    // The bus daemon's process, for tests that freeze the bus.
    qint64 processId() const { return m_daemon.processId(); }

    // Runs dbus-send on this bus and returns its reply text (empty on failure).
    QString send(const QStringList& arguments) const
    {
        // Blocks without running the caller's event loop, so an object exported from this same
        // thread can't answer the request meanwhile.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("dbus-send"), QStringList{QStringLiteral("--print-reply")} + arguments);
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    bool nameHasOwner(const QString& name) const
    {
        // A failed send gives empty text, so false means either no owner or no answer.
        return send({QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name})
            .contains(QStringLiteral("boolean true"));
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }

private:
    // Declared first and so removed last: the socket and configuration outlast the daemon, which
    // the destructor stops.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace pierlane::testsupport
