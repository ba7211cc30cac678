#pragma once

// Runs the real PierLane on a test X server and drives it the way a user
// would: a fresh home whose welcome was finished, X tools (xdotool, wmctrl)
// run against the server, the pointer moved like a mouse, xterms opened.

#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QSettings>
#include <QVariantMap>

#include <optional>

namespace pierlane::testsupport {

// Starts PierLane in `home` (its welcome finished, `settings` in its
// defaults), without a session bus; whether it started.
inline bool startShellOnXServer(QProcess& app, const XServer& server, const QString& home,
                                const QVariantMap& settings)
{
    const QString defaults = home + QStringLiteral("/config/PierLane/defaults.ini");
    QDir().mkpath(QFileInfo(defaults).path());
    {
        QSettings file(defaults, QSettings::IniFormat);
        file.setValue(QStringLiteral("guidedOnboardingVersion"), 1);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            file.setValue(it.key(), it.value());
    }
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return startQuietly(app, buildPath("pierlane"), environment);
}

// Runs an X tool to its end; its standard output, or none on failure.
inline std::optional<QString> runXTool(const XServer& server, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Moves the pointer to (x, y) the way a mouse does: a warp (all that
// xdotool's absolute move is) moves no device and makes no raw motion, so the
// pointer is warped next to the target and moved onto it by the test
// extension's pointer device.
inline bool movePointerLikeAMouse(const XServer& server, int x, int y)
{
    return runXTool(server, QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x - 1), QString::number(y),
                     QStringLiteral("mousemove_relative"), QStringLiteral("--sync"), QStringLiteral("1"),
                     QStringLiteral("0")})
        .has_value();
}

// An xterm with a title of its own at `geometry`, kept in `terminals` (the
// caller ends them); its window id once it is mapped.
inline std::optional<quint32> openXTerm(const XServer& server, QList<QProcess*>& terminals, const QString& title,
                                        const QString& geometry)
{
    auto* terminal = new QProcess;
    terminals.append(terminal);
    terminal->setProcessEnvironment(server.environment());
    terminal->setStandardOutputFile(QProcess::nullDevice());
    terminal->setStandardErrorFile(QProcess::nullDevice());
    terminal->start(QStringLiteral("xterm"), {QStringLiteral("-T"), title, QStringLiteral("-geometry"), geometry});
    if (!terminal->waitForStarted(10000))
        return std::nullopt;
    std::optional<quint32> id;
    waitUntil([&] {
        const std::optional<QString> found =
            runXTool(server, QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^") + title + QLatin1Char('$')});
        if (found && !found->isEmpty())
            id = found->split(QLatin1Char('\n')).first().toUInt();
        return id.has_value();
    }, 15000);
    return id;
}

// The window that has the focus, as the window manager says.
inline std::optional<quint32> activeXWindow(const XServer& server)
{
    const std::optional<QString> active = runXTool(server, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (!active)
        return std::nullopt;
    return active->toUInt();
}

} // namespace pierlane::testsupport
