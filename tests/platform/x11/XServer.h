#pragma once

// A private X server for tests: Xvfb on a free display number, with openbox
// as the window manager unless asked to start bare (the manager can then be
// started later). Both stop when the object goes.

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane::testsupport {

class XServer {
public:
    enum class WindowManager { openbox, none };

    // `screens`: one X screen of each size ("1024x768x24"), side by side.
    explicit XServer(WindowManager manager = WindowManager::openbox,
                     const QStringList& screens = {QStringLiteral("1024x768x24")})
    {
        // -displayfd picks a free display number and writes it to stdout.
        // -noreset: by default the server resets when its last client leaves
        // and refuses connections meanwhile, which short connections hit.
        QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset")};
        // PIERLANE_TEST_DISPLAYS="first-last" keeps the server to those
        // display numbers (the first without a lock), for machines where
        // several people share the numbers.
        if (const std::optional<int> number = freeDisplayInRange(qEnvironmentVariable("PIERLANE_TEST_DISPLAYS")))
            arguments.prepend(QStringLiteral(":%1").arg(*number));
        for (qsizetype i = 0; i < screens.size(); ++i)
            arguments << QStringLiteral("-screen") << QString::number(i) << screens.at(i);
        arguments << QStringLiteral("-nolisten") << QStringLiteral("tcp");
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setArguments(arguments);
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start();
        if (!m_xvfb.waitForStarted(10000))
            return;
        QByteArray output;
        waitUntil([&] {
            output += m_xvfb.readAllStandardOutput();
            return output.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
        }, 15000);
        bool ok = false;
        const int number = output.trimmed().toInt(&ok);
        if (!ok)
            return;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (!waitUntil([&] { return QFileInfo::exists(socket); }, 10000))
            return;
        m_display = QStringLiteral(":%1").arg(number);
        if (manager == WindowManager::openbox)
            startWindowManager();
    }

    // The first display number of "first-last" without a lock file; none
    // for an empty or unreadable range, or when every number is taken.
    static std::optional<int> freeDisplayInRange(const QString& range)
    {
        const QStringList ends = range.split(QLatin1Char('-'));
        bool firstOk = false;
        bool lastOk = false;
        const int first = ends.value(0).toInt(&firstOk);
        const int last = ends.value(1).toInt(&lastOk);
        if (ends.size() != 2 || !firstOk || !lastOk)
            return std::nullopt;
        for (int number = first; number <= last; ++number) {
            if (!QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                return number;
        }
        return std::nullopt;
    }

    // Starts openbox on the display and waits until it announces itself.
    // True once it has.
    bool startWindowManager()
    {
        if (m_display.isEmpty() || m_openbox.state() != QProcess::NotRunning)
            return false;
        m_openbox.setProgram(QStringLiteral("openbox"));
        m_openbox.setProcessEnvironment(environment());
        m_openbox.setStandardOutputFile(QProcess::nullDevice());
        m_openbox.setStandardErrorFile(QProcess::nullDevice());
        m_openbox.start();
        if (!m_openbox.waitForStarted(10000))
            return false;
        // A window mapped while the manager is still taking the screen can
        // be lost between the two; clients start once it announces itself.
        return waitUntil([this] {
            QProcess xprop;
            xprop.setProcessEnvironment(environment());
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return (xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id"))
                || m_openbox.state() == QProcess::NotRunning;
        }, 15000) && m_openbox.state() == QProcess::Running;
    }

    // Ends the window manager the way a session ending would (SIGTERM).
    void stopWindowManager()
    {
        if (m_openbox.state() == QProcess::NotRunning)
            return;
        m_openbox.terminate();
        if (!m_openbox.waitForFinished(5000)) {
            m_openbox.kill();
            m_openbox.waitForFinished(5000);
        }
    }

    ~XServer()
    {
        for (QProcess* process : {&m_openbox, &m_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    QString display() const { return m_display; }
    bool windowManagerRunning() const { return m_openbox.state() == QProcess::Running; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        return env;
    }

    bool setDesktop(int desktop) const
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)});
        return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

private:
    QProcess m_xvfb;
    QProcess m_openbox;
    QString m_display;
};

} // namespace pierlane::testsupport
