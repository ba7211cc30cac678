#pragma once

// A notification daemon for tests: dunst on a private session bus and an X
// display (it needs one to draw on), with private configuration and home
// folders. It stops when the object goes.

#include "app/dbus/PrivateSessionBus.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace pierlane::testsupport {

// dunst falls back to the system's own configuration when its own is missing.
class NotificationDaemon {
public:
    NotificationDaemon(const PrivateSessionBus& bus, const XServer& server)
    {
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_dunst.setProcessEnvironment(environment);
        m_dunst.setStandardOutputFile(QProcess::nullDevice());
        m_dunst.setStandardErrorFile(QProcess::nullDevice());
        m_dunst.start(QStringLiteral("dunst"), QStringList());
        m_dunst.waitForStarted(10000);
        m_owned = waitUntil([&] { return bus.nameHasOwner(QStringLiteral("org.freedesktop.Notifications")) || m_dunst.state() == QProcess::NotRunning; },
                            15000)
            && m_dunst.state() == QProcess::Running;
    }
    ~NotificationDaemon() { stop(); }

    bool owned() const { return m_owned; }
    void stop() { PrivateSessionBus::stop(m_dunst); }

private:
    QTemporaryDir m_home;
    QProcess m_dunst;
    bool m_owned = false;
};

} // namespace pierlane::testsupport
