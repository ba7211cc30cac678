// The real executable on a real X server with an EWMH window manager: the
// dock window appears as a DOCK resting on the bottom edge, the system Dock
// is handed off, and it comes back whether the application quits in order
// or is killed outright (then the watchdog restores it). The application
// runs as a session without a bus runs it: no bus address at all.

#include "platform/linux/FileSystemDock.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/PropertyListBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

struct DockWindow {
    xcb_window_t window = 0;
    QRect frame;
    quint32 pid = 0;
};

class XConnection {
public:
    explicit XConnection(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
    }
    ~XConnection() { xcb_disconnect(m_connection); }

    bool ok() const { return !xcb_connection_has_error(m_connection); }

    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    QList<quint32> property(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        QList<quint32> values;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1024), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                values.append(data[i]);
        }
        std::free(reply);
        return values;
    }

    // The managed, viewable window of type DOCK, if there is one.
    std::optional<DockWindow> dockWindow() const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_atom_t dockType = atom("_NET_WM_WINDOW_TYPE_DOCK");
        for (quint32 window : property(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            if (!property(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM).contains(dockType))
                continue;
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
            xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, root, 0, 0), nullptr);
            DockWindow found;
            found.window = window;
            if (geometry && origin)
                found.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            std::free(geometry);
            std::free(origin);
            const QList<quint32> pid = property(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            found.pid = pid.isEmpty() ? 0 : pid.first();
            return found;
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* m_connection;
};

class ShellLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_home.isValid());
        m_dataFolder = m_home.path() + QStringLiteral("/data/PierLane");
        QDir().mkpath(m_dataFolder);
        // The user's own system Dock settings before the application runs:
        // "autohide" off, "autohide-delay" never set.
        ASSERT_TRUE(systemDock().setPreference(QStringLiteral("autohide"), false).ok());
    }

    FileSystemDock systemDock() const
    {
        return FileSystemDock(m_dataFolder + QLatin1Char('/') + QLatin1String(FileSystemDock::fileName));
    }
    QString recoveryFile() const { return m_dataFolder + QStringLiteral("/SystemDockRecovery.plist"); }

    void start()
    {
        QProcessEnvironment environment = m_server.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.path() + QStringLiteral("/state"));
        // A runtime folder without the per-user bus, and no bus address.
        const QString runtime = m_home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_app.setProcessEnvironment(environment);
        m_app.setStandardOutputFile(QProcess::nullDevice());
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        ASSERT_TRUE(startInProcessGroup(m_app, pierlane::testsupport::buildPath("pierlane")));
    }

    // The processes of the application's process group other than the
    // application itself: children it forked that never ran a program of
    // their own, or programs they ran that kept the group.
    QStringList strayGroupMembers(qint64 group) const
    {
        QStringList found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || pid == group)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // pid (name) state ppid pgrp ...: the fields after the name's
            // closing parenthesis.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 2 && fields[2].toLongLong() == group)
                found.append(QString::fromLocal8Bit(line.left(line.lastIndexOf(')') + 1)));
        }
        return found;
    }

    // The session bus programs (dbus-launch, dbus-daemon) started from the
    // application: they carry its home (a display number another test may
    // use again after this one, the home is this test's alone).
    QStringList busProgramsOfTheApplication() const
    {
        QStringList found;
        const QByteArray home = "HOME=" + QFile::encodeName(m_home.path());
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(QStringLiteral("/proc/%1/comm").arg(entry));
            QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
            if (!name.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly))
                continue;
            const QByteArray program = name.readAll().trimmed();
            if ((program == "dbus-launch" || program == "dbus-daemon")
                && environment.readAll().split('\0').contains(home))
                found.append(entry + QLatin1Char(' ') + QString::fromLocal8Bit(program));
        }
        return found;
    }

    bool handedOff() const
    {
        return QFile::exists(recoveryFile())
            && systemDock().preference(QStringLiteral("autohide")).toBool()
            && systemDock().preference(QStringLiteral("autohide-delay")).toInt() == 10000;
    }

    bool restored() const
    {
        const QVariant autohide = systemDock().preference(QStringLiteral("autohide"));
        return !QFile::exists(recoveryFile()) && autohide.isValid() && !autohide.toBool()
            && !systemDock().preference(QStringLiteral("autohide-delay")).isValid();
    }

    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(5000);
        }
        endProcessGroup(m_app);
    }

    XServer m_server;
    QTemporaryDir m_home;
    QString m_dataFolder;
    QProcess m_app;
};

TEST_F(ShellLaunchTest, DockWindowRestsBottomCentredAndTheWatchdogRestoresAfterSigkill)
{
    start();
    XConnection x(m_server.display());
    ASSERT_TRUE(x.ok());

    // The dock slides up from below the screen and comes to rest.
    std::optional<DockWindow> dock;
    ASSERT_TRUE(waitUntil([&] {
        dock = x.dockWindow();
        return dock && dock->frame.y() + dock->frame.height() <= 768;
    }, 20000))
        << "state " << m_app.state() << " exit " << m_app.exitCode() << " "
        << m_app.readAllStandardError().toStdString();
    EXPECT_EQ(dock->pid, static_cast<quint32>(m_app.processId()));
    // 1024 x 768 screen: centred horizontally, resting on the bottom edge.
    EXPECT_GT(dock->frame.width(), 1);
    EXPECT_LE(dock->frame.width(), 1024 - 32);
    EXPECT_LE(std::abs(dock->frame.center().x() * 2 + 1 - 1024), 2) << dock->frame.x() << " " << dock->frame.width();
    EXPECT_EQ(dock->frame.y() + dock->frame.height(), 768);

    // Once the dock is on screen the system Dock is handed off.
    ASSERT_TRUE(waitUntil([&] { return handedOff(); }, 20000)) << m_app.readAllStandardError().toStdString();
    const QFile::Permissions permissions = QFile::permissions(recoveryFile());
    EXPECT_EQ(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // Killed without any chance to clean up: the watchdog restores.
    ::kill(static_cast<pid_t>(m_app.processId()), SIGKILL);
    ASSERT_TRUE(m_app.waitForFinished(10000));
    EXPECT_TRUE(waitUntil([&] { return restored(); }, 15000))
        << "recovery file still there: " << QFile::exists(recoveryFile());
}

// The libraries only a feature in use needs load on its first use: a dock of
// a user who finished the welcome, come to rest, maps none of them. Its own
// symbols (the trash's) are theme icons read through the SVG image plugin,
// the one image plugin it draws with.
TEST_F(ShellLaunchTest, ADockAtRestMapsNoLibraryOnlyAFeatureInUseNeeds)
{
    const QString settings = m_home.path() + QStringLiteral("/config/PierLane");
    ASSERT_TRUE(QDir().mkpath(settings));
    {
        QFile defaults(settings + QStringLiteral("/defaults.ini"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[General]\nguidedOnboardingVersion=1\n");
    }
    start();
    XConnection x(m_server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<DockWindow> dock = x.dockWindow();
        return dock && dock->frame.y() + dock->frame.height() <= 768;
    }, 20000)) << m_app.readAllStandardError().toStdString();
    // The services that start one turn after the launch have started.
    ASSERT_TRUE(waitUntil([&] { return handedOff(); }, 20000));

    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_app.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray file = line.mid(line.indexOf('/'));
        if (line.indexOf('/') < 0)
            continue;
        for (const char* library : {"/libpulse", "/libsndfile", "/libsecret", "/libical", "/libsqlite3",
                                    "/libQt6WebSockets", "/libQt6Network", "/libgssapi_krb5", "/libkrb5",
                                    "/libk5crypto", "/libproxy", "/pierlane_"})
            EXPECT_FALSE(file.contains(library)) << file.toStdString();
        if (file.contains("/plugins/imageformats/")) {
            EXPECT_TRUE(file.endsWith("/libqsvg.so")) << file.toStdString();
        }
    }
    ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
    EXPECT_TRUE(m_app.waitForFinished(10000));
}

TEST_F(ShellLaunchTest, SigtermQuitsInOrderRestoringTheSystemDockAndSaving)
{
    start();
    XConnection x(m_server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return x.dockWindow().has_value(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return handedOff(); }, 20000)) << m_app.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
    ASSERT_TRUE(m_app.waitForFinished(15000));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0) << m_app.readAllStandardError().toStdString();
    // Restored by the application itself, before it left.
    EXPECT_TRUE(restored());
    EXPECT_TRUE(QFile::exists(m_dataFolder + QStringLiteral("/configuration.json")));
    EXPECT_FALSE(x.dockWindow().has_value());
}

TEST_F(ShellLaunchTest, WithoutASessionBusTheApplicationStartsNoneAndQuitsLeavingNothingBehind)
{
    start();
    const qint64 group = m_app.processId();
    XConnection x(m_server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return x.dockWindow().has_value(); }, 20000)) << m_app.readAllStandardError().toStdString();
    // Past the start-up task: the services are running too.
    ASSERT_TRUE(waitUntil([&] { return handedOff(); }, 20000)) << m_app.readAllStandardError().toStdString();
    EXPECT_EQ(busProgramsOfTheApplication().join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(strayGroupMembers(group).join(QStringLiteral(", ")).toStdString(), "");

    ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
    ASSERT_TRUE(m_app.waitForFinished(15000));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0) << m_app.readAllStandardError().toStdString();
    EXPECT_EQ(strayGroupMembers(group).join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(busProgramsOfTheApplication().join(QStringLiteral(", ")).toStdString(), "");
    // dbus-launch keeps the address of a bus it started in the home.
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + QStringLiteral("/.dbus")));
}

TEST_F(ShellLaunchTest, DamagedRecoveryFileIsSetAsideAndTheLaunchGoesOn)
{
    // A recovery file left behind whose snapshot holds a key the
    // property-list library asserts on.
    const QByteArray damaged = recoveryFileWithNulKey();
    {
        QFile file(recoveryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    start();
    XConnection x(m_server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return x.dockWindow().has_value(); }, 20000))
        << "state " << m_app.state() << " exit " << m_app.exitCode() << " "
        << m_app.readAllStandardError().toStdString();
    // The damaged file went aside, and this run hid the system Dock behind a
    // snapshot of its own.
    ASSERT_TRUE(waitUntil([&] { return handedOff(); }, 20000)) << m_app.readAllStandardError().toStdString();
    EXPECT_EQ(m_app.state(), QProcess::Running);
    const QStringList aside = QDir(m_dataFolder).entryList({QStringLiteral("SystemDockRecovery.plist.damaged-*")},
                                                           QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(m_dataFolder + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);

    ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
    ASSERT_TRUE(m_app.waitForFinished(15000));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0) << m_app.readAllStandardError().toStdString();
    EXPECT_TRUE(restored());
}

} // namespace
