// Our windows come back when they are opened again after the user minimised
// them: PierLane launched on a private X server under openbox and under
// fluxbox, each window opened as the application's controls open it,
// minimised through the window manager (xdotool's WM_CHANGE_STATE request)
// and opened again. It must then be mapped in the normal state and be the
// window manager's active window; on a desktop without a taskbar that is the
// user's only way back to it.

#include "app/x11/ShellOnXServer.h"
#include "platform/x11/X11WindowReader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

using namespace pierlane::testsupport;

namespace {

constexpr quint32 normalState = 1; // WM_STATE NormalState
constexpr quint32 iconicState = 3; // WM_STATE IconicState

// The windows, by the names the probe knows them by.
const QStringList windowNames{
    QStringLiteral("settings"),  QStringLiteral("customizer"), QStringLiteral("reader"),
    QStringLiteral("clipboard"), QStringLiteral("shelf"),      QStringLiteral("utilities"),
    QStringLiteral("pdf"),       QStringLiteral("text"),       QStringLiteral("presentations"),
};

class WindowReturnX11 : public ::testing::TestWithParam<XServer::WindowManager> {
protected:
    void SetUp() override
    {
        m_server.emplace(GetParam());
        ASSERT_FALSE(m_server->display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_server->windowManagerRunning()) << "the window manager did not start";
        ASSERT_TRUE(m_home.isValid());
        m_reader.emplace(m_server->display());
        ASSERT_TRUE(m_reader->ok());
    }

    void TearDown() override
    {
        if (m_probe.state() != QProcess::NotRunning) {
            m_probe.closeWriteChannel();
            stopGently(m_probe);
        }
    }

    bool launch()
    {
        finishWelcomeIn(m_home.path());
        QProcessEnvironment environment = shellEnvironment(*m_server, m_home.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_probe.setProcessEnvironment(environment);
        m_probe.setStandardErrorFile(QProcess::nullDevice());
        m_probe.start(buildPath("pierlane_window_return_probe"));
        return m_probe.waitForStarted(10000) && awaitLine(QStringLiteral("READY"), 30000).has_value();
    }

    // The probe's answer to `command`.
    std::optional<QString> ask(const QString& command, const QString& answer)
    {
        m_probe.write((command + QLatin1Char('\n')).toUtf8());
        return awaitLine(answer);
    }

    std::optional<QString> awaitLine(const QString& prefix, int timeout = 15000)
    {
        std::optional<QString> found;
        waitUntil([&] {
            while (m_probe.canReadLine()) {
                const QString line = QString::fromUtf8(m_probe.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    found = line.mid(prefix.size()).trimmed();
                    return true;
                }
            }
            return m_probe.state() == QProcess::NotRunning;
        }, timeout);
        return found;
    }

    // The window's X window once the probe shows it.
    std::optional<xcb_window_t> shownWindow(const QString& name)
    {
        std::optional<xcb_window_t> id;
        waitUntil([&] {
            const std::optional<QString> answer = ask(QStringLiteral("window ") + name, QStringLiteral("WINDOW"));
            bool number = false;
            const uint value = answer ? answer->section(QLatin1Char(' '), 0, 0).toUInt(&number) : 0;
            if (number)
                id = xcb_window_t(value);
            return id.has_value() || !answer;
        }, 15000);
        return id;
    }

    // Whether the application has taken in that its window went off the
    // screen, as it has long done when a user opens it again. (Whether Qt
    // also calls it minimised depends on the window manager's
    // _NET_WM_STATE_HIDDEN, which fluxbox does not always set in time.)
    // Whether the application comes to see its window on screen (`shown`) or
    // off it.
    bool applicationSeesIt(const QString& name, bool shown)
    {
        return waitUntil([&] {
            const std::optional<QString> answer = ask(QStringLiteral("window ") + name, QStringLiteral("WINDOW"));
            if (!answer)
                return !shown;
            return answer->section(QLatin1Char(' '), 2) == QLatin1String(shown ? "1" : "0");
        }, 10000);
    }

    quint32 wmState(xcb_window_t window) const
    {
        const QList<quint32> state = m_reader->values(window, "WM_STATE", m_reader->atom("WM_STATE"));
        return state.isEmpty() ? 0 : state.first();
    }

    quint32 activeWindow() const
    {
        const QList<quint32> active = m_reader->values(m_reader->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.isEmpty() ? 0 : active.first();
    }

    bool viewable(xcb_window_t window) const
    {
        const auto attributes = m_reader->attributes(window);
        return attributes && attributes->viewable;
    }

    // Whether `window` becomes mapped, normal and active within ten seconds.
    bool becomesActive(xcb_window_t window)
    {
        return waitUntil(
            [&] { return viewable(window) && wmState(window) == normalState && activeWindow() == window; }, 10000);
    }

    std::string describe(xcb_window_t window) const
    {
        return "WM_STATE " + std::to_string(wmState(window)) + ", viewable " + (viewable(window) ? "yes" : "no")
            + ", active window " + std::to_string(activeWindow()) + ", the window " + std::to_string(window);
    }

    std::optional<XServer> m_server;
    std::optional<X11WindowReader> m_reader;
    QTemporaryDir m_home;
    QProcess m_probe;
};

TEST_P(WindowReturnX11, AMinimisedWindowOpenedAgainIsRestoredAndActive)
{
    ASSERT_TRUE(launch()) << "the application did not launch";
    for (const QString& name : windowNames) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(ask(QStringLiteral("open ") + name, QStringLiteral("OPENED")));
        const std::optional<xcb_window_t> window = shownWindow(name);
        ASSERT_TRUE(window) << "the window was not shown";
        ASSERT_TRUE(becomesActive(*window)) << "the window was not active when first opened: " << describe(*window);
        // A user minimises a window the application has seen mapped. Before
        // that, Qt still holds the activation it defers until the map, and
        // sends it late enough to bring a window minimised meanwhile back.
        ASSERT_TRUE(applicationSeesIt(name, true)) << "the application did not see its window on screen";

        ASSERT_TRUE(m_server->xdotool({QStringLiteral("windowminimize"), QString::number(*window)}));
        ASSERT_TRUE(waitUntil([&] { return wmState(*window) == iconicState && !viewable(*window); }, 10000))
            << "the window manager did not minimise the window: " << describe(*window);
        ASSERT_TRUE(applicationSeesIt(name, false)) << "the application did not see its window go";

        ASSERT_TRUE(ask(QStringLiteral("open ") + name, QStringLiteral("OPENED")));
        EXPECT_TRUE(becomesActive(*window)) << "opened again, the window stayed away: " << describe(*window);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowReturnX11,
                         ::testing::Values(XServer::WindowManager::openbox, XServer::WindowManager::fluxbox),
                         [](const ::testing::TestParamInfo<XServer::WindowManager>& info) {
                             return info.param == XServer::WindowManager::fluxbox ? std::string("fluxbox")
                                                                                  : std::string("openbox");
                         });

} // namespace
