#pragma once

// The accessibility bus on a private session bus, and a screen reader's view
// of the running application through it (tool/ScreenReader.py over AT-SPI):
// what it hears, and pressing a control by its name.

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane::testsupport {

class ScreenReader {
public:
    explicit ScreenReader(const QString& busAddress)
        : m_busAddress(busAddress)
    {
        m_launcher.setProcessEnvironment(environment());
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        m_launcher.waitForStarted(10000);
    }
    ~ScreenReader() { PrivateSessionBus::stop(m_launcher); }

    bool running() const { return m_launcher.state() == QProcess::Running; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        return env;
    }

    // Every object of the application as "role\tname\tdescription".
    QStringList heard() const
    {
        QProcess probe;
        probe.setProcessEnvironment(environment());
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {pierlane::testsupport::buildPath("screen_reader"), QStringLiteral("dump"), QStringLiteral("pierlane")});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n')))
            lines.append(line.section(QLatin1Char('\t'), 1));
        return lines;
    }

    // An object with this exact name (or description) is heard.
    bool hears(const QString& text) const
    {
        for (const QString& line : heard()) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.mid(1).contains(text))
                return true;
        }
        return false;
    }

    bool press(const QString& name) const
    {
        QProcess probe;
        probe.setProcessEnvironment(environment());
        probe.start(QStringLiteral("/usr/bin/python3"), {pierlane::testsupport::buildPath("screen_reader"), QStringLiteral("press"),
                                                         QStringLiteral("pierlane"), name});
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    // Where the first showing object with this exact name is on the screen.
    std::optional<QRect> where(const QString& name) const
    {
        QProcess probe;
        probe.setProcessEnvironment(environment());
        probe.start(QStringLiteral("/usr/bin/python3"), {pierlane::testsupport::buildPath("screen_reader"), QStringLiteral("where"),
                                                         QStringLiteral("pierlane"), name});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return std::nullopt;
        const QStringList fields = QString::fromUtf8(probe.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
        if (fields.size() != 4)
            return std::nullopt;
        return QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
    }

    // The text the first showing object with this exact name holds; none
    // when there is no such object or it holds no text.
    std::optional<QString> text(const QString& name) const
    {
        QProcess probe;
        probe.setProcessEnvironment(environment());
        probe.start(QStringLiteral("/usr/bin/python3"), {pierlane::testsupport::buildPath("screen_reader"), QStringLiteral("text"),
                                                         QStringLiteral("pierlane"), name});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }

private:
    QString m_busAddress;
    QProcess m_launcher;
};

} // namespace pierlane::testsupport
