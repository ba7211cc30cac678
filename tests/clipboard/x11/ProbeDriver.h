#pragma once

// One of the clipboard probe programs on a test's X server, with the test's
// own home as its HOME and XDG folders: started with the pierlane executable
// as its snapshot child, asked one command a line, ended gently when this
// goes.

#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace pierlane::testsupport {

class ProbeDriver {
public:
    ProbeDriver() = default;
    ~ProbeDriver()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            stopGently(m_process);
        }
    }
    ProbeDriver(const ProbeDriver&) = delete;
    ProbeDriver& operator=(const ProbeDriver&) = delete;

    // Starts the probe named `target`; whether it said "ready". Its errors go
    // to `errors`, or nowhere. `extra` is added to its environment (a
    // session bus, the accessibility switches).
    bool start(const char* target, const XServer& server, const QString& home, const QString& errors = {},
               const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment environment = server.environment();
        environment.insert(extra);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(errors.isEmpty() ? QProcess::nullDevice() : errors);
        m_process.start(buildPath(target), {buildPath("pierlane")});
        return m_process.waitForStarted(10000) && readAnswer() == "ready";
    }

    // The probe's next line, once it has one (empty when it ended first).
    QByteArray readAnswer()
    {
        waitUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 30000);
        return m_process.readLine().trimmed();
    }

    QByteArray ask(const QByteArray& command)
    {
        m_process.write(command + '\n');
        return readAnswer();
    }

private:
    QProcess m_process;
};

} // namespace pierlane::testsupport
