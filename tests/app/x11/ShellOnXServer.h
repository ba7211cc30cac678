#pragma once

// Runs the real PierLane on a test X server and drives it the way a user
// would: a fresh home whose welcome was finished, X tools (xdotool, wmctrl)
// run against the server, the pointer moved like a mouse, xterms opened, and
// a screen reader listening where a test needs one.

#include "app/dbus/PrivateSessionBus.h"
#include "app/x11/ScreenReaderSession.h"
#include "dock/model/DockStore.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>

#include <optional>
#include <string>

namespace pierlane::testsupport {

// A home whose welcome was finished before, with `settings` in its defaults.
inline void finishWelcomeIn(const QString& home, const QVariantMap& settings = {})
{
    const QString defaults = home + QStringLiteral("/config/PierLane/defaults.ini");
    QDir().mkpath(QFileInfo(defaults).path());
    QSettings file(defaults, QSettings::IniFormat);
    file.setValue(QStringLiteral("guidedOnboardingVersion"), 1);
    for (auto it = settings.begin(); it != settings.end(); ++it)
        file.setValue(it.key(), it.value());
}

// The environment PierLane runs in on `server`, every folder of it in `home`.
inline QProcessEnvironment shellEnvironment(const XServer& server, const QString& home)
{
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    return environment;
}

// Starts PierLane in `home` (its welcome finished, `settings` in its
// defaults), without a session bus; whether it started.
inline bool startShellOnXServer(QProcess& app, const XServer& server, const QString& home,
                                const QVariantMap& settings)
{
    finishWelcomeIn(home, settings);
    QProcessEnvironment environment = shellEnvironment(server, home);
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

// PierLane on its own X server with a session bus and a screen reader
// listening on its accessibility bus, in a fresh home: what a test needs to
// use it as a person with a pointer and a screen reader would. The
// application is stopped before the rest goes.
class ScreenReadShell {
public:
    ScreenReadShell() = default;
    ~ScreenReadShell() { stopGently(app); }
    ScreenReadShell(const ScreenReadShell&) = delete;
    ScreenReadShell& operator=(const ScreenReadShell&) = delete;

    // What is missing for a launch; empty when everything started.
    std::string missing() const
    {
        if (server.display().isEmpty())
            return "Xvfb did not start";
        if (bus.address().isEmpty())
            return "the session bus did not start";
        if (!reader.running())
            return "the accessibility bus did not start";
        if (!home.isValid())
            return "no temporary home";
        return {};
    }

    QString homePath(const QString& below = {}) const
    {
        return below.isEmpty() ? home.path() : home.path() + QLatin1Char('/') + below;
    }

    // Starts PierLane with its welcome finished, `settings` in its defaults
    // and `extra` added to its environment; whether its dock came on screen
    // within `timeout` milliseconds.
    bool launch(const QVariantMap& settings = {}, const QProcessEnvironment& extra = {}, int timeout = 30000)
    {
        finishWelcomeIn(home.path(), settings);
        QProcessEnvironment environment = shellEnvironment(server, home.path());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        for (const QString& key : extra.keys())
            environment.insert(key, extra.value(key));
        if (!startQuietly(app, buildPath("pierlane"), environment))
            return false;
        return waitUntil([&] { return markedPanel(server.display()).has_value(); }, timeout);
    }

    // A dock whose widgets are exactly `kinds`, saved where the application
    // reads it.
    void plantDock(const QList<WidgetKind>& kinds) const
    {
        MemoryUserDefaults defaults;
        MemorySystemDock systemDock;
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        DockStore store(false, homePath(QStringLiteral("data/PierLane/configuration.json")), environment);
        DockConfiguration configuration = store.configuration();
        configuration.widgets.clear();
        for (WidgetKind kind : kinds)
            configuration.widgets.append(DockWidget::create(kind));
        store.setConfiguration(configuration);
        store.save();
    }

    // What another X client pastes from the clipboard now, as `type`;
    // nothing when the clipboard has no such type or nobody owns it.
    std::optional<QByteArray> pastedAs(const QString& type) const
    {
        QProcess reader;
        reader.setProcessEnvironment(server.environment());
        reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard"), QStringLiteral("-t"), type});
        if (!reader.waitForFinished(10000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return std::nullopt;
        return reader.readAllStandardOutput();
    }

    // Clicks at `point` of the screen with the pointer (the pointer comes
    // from beside the point: a synchronous move to where the pointer already
    // is would wait for ever).
    bool clickAt(const QPoint& point) const
    {
        return movePointerLikeAMouse(server, point.x(), point.y())
            && runXTool(server, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}).has_value();
    }

    // Where the control the screen reader knows by `name` rests on the
    // screen: the same place read twice a quarter second apart. A dock that
    // is still laying itself out after launch moves its controls, and a
    // click aimed at where one was a moment ago lands beside it.
    std::optional<QRect> find(const QString& name) const
    {
        QDeadlineTimer deadline(20000);
        std::optional<QRect> where = reader.where(name);
        while (!deadline.hasExpired()) {
            spinFor(250);
            const std::optional<QRect> now = reader.where(name);
            if (where && now == where)
                return where;
            where = now;
        }
        return where;
    }

    // Clicks the control the screen reader knows by `name` with the pointer.
    bool clickOn(const QString& name) const
    {
        const std::optional<QRect> where = find(name);
        return where && clickAt(where->center());
    }

    // Whether the screen reader hears `text` within `timeout` milliseconds.
    bool hears(const QString& text, int timeout = 15000) const
    {
        return waitUntil([&] { return reader.hears(text); }, timeout);
    }

    // Everything the screen reader heard, a line each, for failure messages.
    std::string heard() const { return reader.heard().join(QLatin1Char('\n')).toStdString(); }

    XServer server;
    PrivateSessionBus bus;
    ScreenReader reader{bus.address()};
    QTemporaryDir home;
    QProcess app;
};

// A test of the running application on an X server of its own (one screen
// of screenWidth x screenHeight, openbox managing it) in a fresh home: the
// application, started into `m_app`, and the terminals kept in
// `m_terminals` end with the test.
class ShellOnXServerTest : public ::testing::Test {
public:
    static constexpr int screenWidth = 1024;
    static constexpr int screenHeight = 768;

protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_server.windowManagerRunning());
        ASSERT_TRUE(m_home.isValid());
    }

    void TearDown() override
    {
        stopGently(m_app);
        endTerminals();
    }

    // Ends the terminals opened so far.
    void endTerminals()
    {
        for (QProcess* terminal : std::as_const(m_terminals)) {
            terminal->kill();
            terminal->waitForFinished(5000);
            delete terminal;
        }
        m_terminals.clear();
    }

    XServer m_server{XServer::WindowManager::openbox, {QStringLiteral("%1x%2x24").arg(screenWidth).arg(screenHeight)}};
    QTemporaryDir m_home;
    QProcess m_app;
    QList<QProcess*> m_terminals;
};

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
