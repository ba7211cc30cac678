#pragma once

// A probe program of the notch's X tests, started on the test's X server and
// driven through its input; it prints what it shows as lines of words.

#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane::testsupport {

class NotchProbeProcess {
public:
    // Starts the built probe `program` on `server`'s display, with no session bus.
    NotchProbeProcess(const XServer& server, const char* program)
    {
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(buildPath(program));
    }
    ~NotchProbeProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    NotchProbeProcess(const NotchProbeProcess&) = delete;
    NotchProbeProcess& operator=(const NotchProbeProcess&) = delete;

    // The words after `key` once a line starting with it was printed; none
    // when the probe says nothing in time. `meanwhile` runs on every look.
    std::optional<QList<QByteArray>> waitForLine(const QByteArray& key, const std::function<void()>& meanwhile = {})
    {
        std::optional<QList<QByteArray>> found;
        waitUntil([&] {
            if (meanwhile)
                meanwhile();
            m_output += m_process.readAllStandardOutput();
            for (const QByteArray& line : m_output.split('\n')) {
                if (line.startsWith(key)) {
                    found = line.mid(key.size()).trimmed().split(' ');
                    return true;
                }
            }
            return m_process.state() == QProcess::NotRunning;
        }, 20000);
        return found;
    }
    void write(const QByteArray& line) { m_process.write(line + '\n'); }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace pierlane::testsupport
