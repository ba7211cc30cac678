#pragma once

// Runs the real executable in its permission report mode with private XDG
// folders and nothing of the session (no display, bus or sound server unless
// the test gives one), and keeps what it said.

#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace pierlane::testsupport {

struct PermissionReportRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // The report object when the output is one JSON object.
    QJsonObject object() const { return QJsonDocument::fromJson(out).object(); }
};

class PermissionReportHome {
public:
    PermissionReportHome()
    {
        for (const char* folder : {"data", "config", "cache", "runtime"})
            QDir().mkpath(m_root.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool isValid() const { return m_root.isValid(); }
    // $XDG_DATA_HOME/PierLane and $XDG_CONFIG_HOME/PierLane of the child.
    QString dataFolder() const { return m_root.filePath(QStringLiteral("data/PierLane")); }
    QString configFolder() const { return m_root.filePath(QStringLiteral("config/PierLane")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
        return environment;
    }

    // `standardOutput`: a file the child writes its standard output to
    // instead of the pipe (opened for appending, never truncated).
    PermissionReportRun run(const QStringList& extraArguments = {},
                            const QProcessEnvironment& environment = QProcessEnvironment(),
                            const QString& standardOutput = QString()) const
    {
        return runArguments(QStringList{QStringLiteral("--permission-diagnostics")} + extraArguments, environment,
                            standardOutput);
    }

    // Runs the executable with exactly these arguments.
    PermissionReportRun runArguments(const QStringList& arguments,
                                     const QProcessEnvironment& environment = QProcessEnvironment(),
                                     const QString& standardOutput = QString()) const
    {
        QProcess child;
        child.setProcessEnvironment(environment.isEmpty() ? this->environment() : environment);
        if (!standardOutput.isEmpty())
            child.setStandardOutputFile(standardOutput, QIODevice::Append);
        child.start(pierlane::testsupport::buildPath("pierlane"), arguments);
        PermissionReportRun result;
        result.finished = child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit;
        result.exitCode = child.exitCode();
        result.out = child.readAllStandardOutput();
        result.err = child.readAllStandardError();
        return result;
    }

private:
    QTemporaryDir m_root;
};

} // namespace pierlane::testsupport
