// Runs against a real X server: Xvfb with openbox, started by the test. A
// real xterm is moved, resized, minimised and restored with xdotool and
// wmctrl; a bare X client of the test's own opens and activates windows of
// a made-up process for the application-level events.
#include "platform/linux/X11WindowEvents.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::XServer;

namespace {

// Each test gets a fresh fixture, so a private X server and window manager start with it and end
// with it. Registrations are built on a worker thread by buildOffThread, then installed and read
// on the test's own thread, where the callbacks append to plain vectors without a lock.
class X11WindowEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, though TearDown still runs. The
        // display comes first because openbox has nothing to connect to without it.
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_server.windowManagerRunning()) << "openbox did not start";
    }

    void TearDown() override
    {
        // Also reached after a failed assertion, so an xterm left running is ended while the X
        // server, a member of the fixture, still exists. The test that starts no terminal passes
        // straight through.
        if (m_terminal.state() != QProcess::NotRunning) {
            m_terminal.kill();
            m_terminal.waitForFinished(5000);
        }
    }

    // Runs a command line tool against the private display and blocks until it ends. An empty
    // string still counts as success: ASSERT_TRUE on the result tests only that the tool ran and
    // exited with 0, not that it printed something.
    std::optional<QString> tool(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_server.environment());
        process.start(program, arguments);
        // waitForFinished is also false when the program could not be started. The exit code means
        // something only after a normal exit, hence the order of the checks.
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    // Builds a registration the way the observer does: on another thread.
    std::unique_ptr<WindowEventRegistration> buildOffThread(X11WindowEvents& events, qint64 pid,
                                                            const std::vector<WindowEventKind>& application,
                                                            bool withWindows, std::vector<bool>* added = nullptr)
    {
        // The launch policy forces a real thread; the default could defer the work to the caller
        // of get(). Capturing by reference holds because get() below returns only after the lambda
        // has finished.
        std::future<std::unique_ptr<WindowEventRegistration>> built = std::async(std::launch::async, [&] {
            std::unique_ptr<WindowEventRegistration> registration = events.createObserver(pid, 0.12);
            if (!registration)
                return registration;
            for (const WindowEventKind kind : application) {
                const bool ok = registration->addApplicationEvent(kind);
                // One entry per requested kind, in request order, so a caller can compare the list
                // by position.
                if (added)
                    added->push_back(ok);
            }
            if (withWindows) {
                const std::optional<QList<quint64>> windows = registration->windows();
                if (windows) {
                    // Written on the worker and read by the test only after get(), which orders
                    // the two accesses. When windows() gives nothing, the list keeps what an
                    // earlier call stored.
                    m_registeredWindows = *windows;
                    for (const quint64 window : *windows) {
                        for (const WindowEventKind kind :
                             {WindowEventKind::windowResized, WindowEventKind::windowMoved,
                              WindowEventKind::windowMiniaturized, WindowEventKind::windowDeminiaturized})
                            registration->addWindowEvent(window, kind);
                    }
                }
            }
            return registration;
        });
        // A zero wait only asks whether the result is ready, which leaves the waiting to waitUntil
        // instead of blocking in get() from the start. Its result can be ignored: after a timeout
        // get() still waits for the worker.
        waitUntil([&] { return built.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
        return built.get();
    }

    XServer m_server{XServer::WindowManager::openbox, {QStringLiteral("1024x768x24")}};
    QProcess m_terminal;
    QList<quint64> m_registeredWindows;
};

TEST_F(X11WindowEventsTest, ARealTerminalPostsMovedResizedMinimisedAndRestored)
{
    m_terminal.setProcessEnvironment(m_server.environment());
    m_terminal.setStandardOutputFile(QProcess::nullDevice());
    m_terminal.setStandardErrorFile(QProcess::nullDevice());
    m_terminal.start(QStringLiteral("xterm"),
                     {QStringLiteral("-T"), QStringLiteral("pierlane-events"), QStringLiteral("-geometry"),
                      QStringLiteral("80x20+100+100")});
    ASSERT_TRUE(m_terminal.waitForStarted(10000));
    const qint64 pid = m_terminal.processId();
    std::optional<quint32> terminal;
    // A started process has not necessarily mapped its window yet, so the search repeats until it
    // prints an id. A failed or empty search leaves the optional unset and counts as not yet.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QString> found = tool(QStringLiteral("xdotool"),
                                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"), QStringLiteral("^pierlane-events$")});
        if (found && !found->isEmpty())
            terminal = found->split(QLatin1Char('\n')).first().toUInt();
        return terminal.has_value();
    }, 15000));

    X11WindowEvents events(m_server.display());
    EXPECT_TRUE(events.trusted());
    std::vector<bool> added;
    std::unique_ptr<WindowEventRegistration> registration =
        buildOffThread(events, pid,
                       {WindowEventKind::focusedWindowChanged, WindowEventKind::windowCreated,
                        WindowEventKind::exposeExit},
                       true, &added);
    ASSERT_TRUE(registration);
    // The overview events do not exist here.
    EXPECT_EQ(added, (std::vector<bool>{true, true, false}));
    // The terminal's window is the process's one window (the client window
    // inside openbox's frame).
    ASSERT_EQ(m_registeredWindows.size(), 1);
    // The backend lists windows as 64-bit values, while xdotool's decimal id was parsed to 32
    // bits, so the id is widened for the comparison.
    EXPECT_EQ(m_registeredWindows.first(), quint64(*terminal));

    std::vector<WindowEventKind> received;
    registration->install([&](WindowEventKind kind) { received.push_back(kind); });
    const auto got = [&](WindowEventKind kind) {
        return std::find(received.begin(), received.end(), kind) != received.end();
    };

    struct Step {
        const char* name;
        QString program;
        QStringList arguments;
        WindowEventKind expected;
    };
    const QString id = QString::number(*terminal);
    // The order matters: restoring needs the window minimised by the step before. The wmctrl
    // argument is gravity, x, y, width, height, so 0,300,250,500,300 repeats the position of the
    // move and asks for a new size of 500 by 300.
    const std::vector<Step> steps{
        {"move", QStringLiteral("xdotool"),
         {QStringLiteral("windowmove"), QStringLiteral("--sync"), id, QStringLiteral("300"), QStringLiteral("250")},
         WindowEventKind::windowMoved},
        {"resize", QStringLiteral("wmctrl"),
         {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"), QStringLiteral("0,300,250,500,300")},
         WindowEventKind::windowResized},
        {"minimise", QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), id},
         WindowEventKind::windowMiniaturized},
        {"restore", QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), id},
         WindowEventKind::windowDeminiaturized},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Without this an event left from an earlier step could satisfy the wait. Only the
        // expected kind is looked for; other kinds arriving with it are accepted.
        received.clear();
        ASSERT_TRUE(tool(step.program, step.arguments));
        EXPECT_TRUE(waitUntil([&] { return got(step.expected); }, 10000));
    }

    // After removal a move no longer reaches it, while a second
    // registration, still installed, shows that the move happened.
    std::unique_ptr<WindowEventRegistration> witness = buildOffThread(events, pid, {}, true);
    ASSERT_TRUE(witness);
    std::vector<WindowEventKind> witnessed;
    witness->install([&](WindowEventKind kind) { witnessed.push_back(kind); });
    registration->remove();
    // Cleared after the removal, so whatever was delivered until then does not count and the list
    // must stay empty from here on.
    received.clear();
    ASSERT_TRUE(tool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), id,
                                                 QStringLiteral("50"), QStringLiteral("60")}));
    ASSERT_TRUE(waitUntil([&] {
        return std::find(witnessed.begin(), witnessed.end(), WindowEventKind::windowMoved) != witnessed.end();
    }, 10000));
    EXPECT_TRUE(received.empty());

    // Installed and dropped in the same turn of the event loop: what its
    // connection still holds goes nowhere.
    std::vector<WindowEventKind> dropped;
    std::unique_ptr<WindowEventRegistration> shortLived = buildOffThread(events, pid, {}, true);
    ASSERT_TRUE(shortLived);
    shortLived->install([&](WindowEventKind kind) { dropped.push_back(kind); });
    shortLived.reset();
    // The witness still holds the previous move, which would end the next wait before the new move
    // had been reported.
    witnessed.clear();
    ASSERT_TRUE(tool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), id,
                                                 QStringLiteral("70"), QStringLiteral("80")}));
    ASSERT_TRUE(waitUntil([&] {
        return std::find(witnessed.begin(), witnessed.end(), WindowEventKind::windowMoved) != witnessed.end();
    }, 10000));
    EXPECT_TRUE(dropped.empty());
}

// Windows belong to a process here by the pid they are created with, so one client can play three
// processes: madeUpPid, which is observed, and the next two numbers, which must cause no event.
TEST_F(X11WindowEventsTest, AWindowOfTheProcessOpeningOrTakingTheFocusIsAnApplicationEvent)
{
    constexpr quint32 madeUpPid = 424242;
    X11TestClient client(m_server.display());
    ASSERT_TRUE(client.ready());
    const xcb_window_t first = client.createWindow(QRect(100, 80, 300, 200), madeUpPid, "first");
    const xcb_window_t stranger = client.createWindow(QRect(500, 80, 300, 200), madeUpPid + 1, "stranger");
    // Each activation is seen through before the next step, so that the
    // focus moves only where and when the test moves it.
    ASSERT_TRUE(client.activateAndWait(stranger));

    X11WindowEvents events(m_server.display());
    // Throwaway observers poll until the first window is listed for the pid. The exact count of
    // created windows below relies on that window being known before the real registration is
    // built.
    ASSERT_TRUE(client.waitUntilHandled([&] {
        std::unique_ptr<WindowEventRegistration> probe = events.createObserver(madeUpPid, 0.12);
        const std::optional<QList<quint64>> windows = probe ? probe->windows() : std::nullopt;
        return windows && windows->contains(quint64(first));
    }, 10000));

    // No window events are requested, so all that arrives comes from the two application kinds.
    std::unique_ptr<WindowEventRegistration> registration = buildOffThread(
        events, madeUpPid, {WindowEventKind::focusedWindowChanged, WindowEventKind::windowCreated}, false);
    ASSERT_TRUE(registration);
    std::vector<WindowEventKind> received;
    registration->install([&](WindowEventKind kind) { received.push_back(kind); });
    const auto count = [&](WindowEventKind kind) { return std::count(received.begin(), received.end(), kind); };

    // Another process's window opening is nothing to this one.
    const xcb_window_t other = client.createWindow(QRect(100, 400, 200, 100), madeUpPid + 2, "other");
    ASSERT_TRUE(client.activateAndWait(other));
    // Its own new window is. It does not take the focus as it maps: only the
    // activations below move the focus.
    const xcb_window_t second = client.createWindow(QRect(400, 400, 200, 100), madeUpPid, "second", false);
    ASSERT_TRUE(client.waitUntilHandled([&] { return count(WindowEventKind::windowCreated) == 1; }, 10000));
    // Its window taking the focus is; the other process's is not.
    ASSERT_TRUE(client.activateAndWait(first));
    // Waiting here makes sure the first focus change is recorded before the focus moves on to the
    // stranger.
    ASSERT_TRUE(client.waitUntilHandled([&] { return count(WindowEventKind::focusedWindowChanged) >= 1; }, 10000));
    ASSERT_TRUE(client.activateAndWait(stranger));
    ASSERT_TRUE(client.activateAndWait(second));
    ASSERT_TRUE(client.waitUntilHandled([&] { return count(WindowEventKind::focusedWindowChanged) >= 2; }, 10000));
    EXPECT_EQ(count(WindowEventKind::windowCreated), 1);
    // The exact count catches events for foreign windows, which the waits for "at least" would let
    // through. Activating other adds 0, first makes it 1, stranger leaves it at 1 and second makes
    // it 2.
    EXPECT_EQ(count(WindowEventKind::focusedWindowChanged), 2);
}

} // namespace
