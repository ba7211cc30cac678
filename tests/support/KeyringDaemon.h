#pragma once

// gnome-keyring with only its secrets component on a bus the test names, its
// home, data and runtime folders in a fresh temporary folder of its own, and
// its login keyring unlocked with a password given on its standard input.
// Nothing of the machine's own keyring is read or changed.

#include "app/dbus/PrivateSessionBus.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace pierlane::testsupport {

class KeyringDaemon {
public:
    KeyringDaemon(const QString& busAddress, const QByteArray& password)
    {
        if (!m_dir.isValid())
            return;
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                         QStringLiteral("--unlock")});
        if (!m_process.waitForStarted(10000))
            return;
        m_process.write(password);
        m_process.closeWriteChannel();
    }
    ~KeyringDaemon() { PrivateSessionBus::stop(m_process); }
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Whether any file below `root` (hidden ones too) holds `needle`: a secret
// that must live only in the keyring shows up here when it leaked to disk.
inline bool anyFileBelowHolds(const QString& root, const QByteArray& needle)
{
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace pierlane::testsupport
