#pragma once

// A service that python-dbusmock plays from one of its templates on a bus of
// the test's own (for a system-bus template, as if that bus were the system
// bus), so that nothing on the machine's own buses is read or changed. The
// test drives the mock through its org.freedesktop.DBus.Mock interface.

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace pierlane::testsupport {

// A Python that can load the dbusmock template: the distribution's first
// (python3-dbusmock installs there), then whatever python3 the PATH names;
// empty when none can.
inline QString dbusMockPython(const QString& templateName)
{
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates.append(onPath);
    for (const QString& python : candidates) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock.templates.") + templateName});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

class DbusMockService {
public:
    // `templateName` as dbusmock names it ("logind"); `systemBus` for a
    // template of the system bus; `parameters` the template's parameters.
    DbusMockService(const PrivateSessionBus& bus, const QString& templateName, bool systemBus,
                    const QJsonObject& parameters = {})
    {
        const QString python = dbusMockPython(templateName);
        if (python.isEmpty() || bus.address().isEmpty())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock")};
        if (systemBus)
            arguments.append(QStringLiteral("--system"));
        arguments << QStringLiteral("--template") << templateName;
        if (!parameters.isEmpty()) {
            arguments << QStringLiteral("--parameters")
                      << QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
        }
        m_process.start(python, arguments);
        m_process.waitForStarted(10000);
    }
    ~DbusMockService() { PrivateSessionBus::stop(m_process); }
    DbusMockService(const DbusMockService&) = delete;
    DbusMockService& operator=(const DbusMockService&) = delete;

    // Whether the mock runs and owns `busName` on the bus (waits for it).
    bool ready(const PrivateSessionBus& bus, const QString& busName) const
    {
        return m_process.state() == QProcess::Running
            && waitUntil([&] { return bus.nameHasOwner(busName); }, 20000);
    }

private:
    QProcess m_process;
};

} // namespace pierlane::testsupport
