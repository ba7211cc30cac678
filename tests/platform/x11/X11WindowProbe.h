#pragma once

// A probe program of the tests that shows one window on a private X server
// and prints "MAPPED <window id>" once it is mapped; terminated (then killed)
// when the object goes.

#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

namespace pierlane::testsupport {

class X11WindowProbe {
public:
    // Runs the build's `program` with `arguments` on `server`'s display;
    // `environment` adjusts what it inherits from the server.
    X11WindowProbe(const XServer& server, const char* program, const QStringList& arguments = {},
                   const std::function<void(QProcessEnvironment&)>& environment = {})
    {
        QProcessEnvironment inherited = server.environment();
        inherited.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (environment)
            environment(inherited);
        m_process.setProcessEnvironment(inherited);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(buildPath(program), arguments);
    }
    ~X11WindowProbe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    X11WindowProbe(const X11WindowProbe&) = delete;
    X11WindowProbe& operator=(const X11WindowProbe&) = delete;

    // The native window once the probe reports it mapped; none when it ends
    // or says nothing in time.
    std::optional<xcb_window_t> waitForWindow()
    {
        waitUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.contains('\n') || m_process.state() == QProcess::NotRunning;
        }, 20000);
        const QList<QByteArray> words = m_output.trimmed().split(' ');
        bool ok = false;
        const quint32 window = words.size() == 2 && words.first() == "MAPPED" ? words.last().toUInt(&ok) : 0;
        return ok ? std::optional<xcb_window_t>(window) : std::nullopt;
    }

    // Everything the probe printed so far.
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }

    // The words after the last line the probe printed that starts with
    // `key` and a space; none before it printed one.
    std::optional<QList<QByteArray>> lastLine(const QByteArray& key)
    {
        const QList<QByteArray> lines = output().split('\n');
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->startsWith(key + ' '))
                return it->mid(key.size() + 1).trimmed().split(' ');
        }
        return std::nullopt;
    }

    // The rectangle of the last "<key> x y w h" line.
    std::optional<QRect> rectangle(const QByteArray& key)
    {
        const auto words = lastLine(key);
        if (!words || words->size() != 4)
            return std::nullopt;
        return QRect(words->at(0).toInt(), words->at(1).toInt(), words->at(2).toInt(), words->at(3).toInt());
    }

    // The probe's process id (0 when it does not run).
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace pierlane::testsupport
