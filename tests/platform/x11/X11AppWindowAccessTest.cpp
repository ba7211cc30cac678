// Runs against a real X server: Xvfb with openbox, started by the test. The
// test's own X client makes the application's windows, names them the ways
// applications do and closes a window when asked to.
#include "platform/linux/X11AppWindowAccess.h"
#include "platform/linux/X11WindowServer.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/X11AppClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>

using namespace pierlane;
using namespace std::chrono_literals;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::XServer;

namespace {

// Only a number the windows carry in _NET_WM_PID; the test starts no process that has it.
constexpr qint32 appPid = 4242;

using AppClient = pierlane::testsupport::X11AppClient;

// One set of windows goes through the whole test, so the order of the steps matters: the listing
// and the facts are checked while all windows exist and none is minimised, and hostless is closed
// last because the final checks need a window that is gone.
TEST(X11AppWindowAccess, ListsReadsAndActsOnOneApplicationsWindows)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    // The host name given here has to equal the WM_CLIENT_MACHINE of the windows that should count
    // as local.
    X11AppWindowAccess access(server.display(), QStringLiteral("thishost"));
    EXPECT_TRUE(access.isTrusted());
    // Reads the active window for the test.
    X11WindowServer windowServer(server.display());
    ASSERT_TRUE(windowServer.open());
    // A client apart from the one that owns the windows; its waitUntilHandled drives the waits
    // below.
    X11TestClient pager(server.display());
    AppClient app(server.display());
    ASSERT_TRUE(pager.ready());
    ASSERT_TRUE(app.ready());

    // Carries both kinds of name, with different texts, so that the title read later shows that
    // _NET_WM_NAME is preferred to WM_NAME.
    const xcb_window_t notes =
        app.createWindow({appPid, QStringLiteral("Notes — draft"), QByteArray("old name"), "thishost", false});
    // The byte e9 is é in Latin-1 and is not valid UTF-8 by itself, so "café" comes out only when
    // WM_NAME is decoded as Latin-1.
    const xcb_window_t latin = app.createWindow({appPid, std::nullopt, QByteArray("caf\xe9"), "thishost", false});
    const xcb_window_t other = app.createWindow({4343, QStringLiteral("Other app"), std::nullopt, "thishost", false});
    const xcb_window_t untitled = app.createWindow({appPid, std::nullopt, std::nullopt, "thishost", false});
    const xcb_window_t remote = app.createWindow({appPid, QStringLiteral("Remote"), std::nullopt, "otherhost", false});
    // Sets no WM_CLIENT_MACHINE at all. Such a window is expected among the local ones, unlike
    // remote, which names another host.
    const xcb_window_t hostless = app.createWindow({appPid, QStringLiteral("No host"), std::nullopt, nullptr, false});
    // The last value makes it a splash screen, the one window here that must refuse to be
    // minimised or closed.
    const xcb_window_t fixed = app.createWindow({appPid, QStringLiteral("Fixed"), std::nullopt, "thishost", true});

    // The process's windows on this host, in the window manager's order.
    const QList<quint32> expected = {notes, latin, untitled, hostless, fixed};
    // Polled, since openbox takes over new windows some time after they are mapped. Two of the
    // seven must be missing: other for its process number and remote for its host.
    ASSERT_TRUE(pager.waitUntilHandled([&] { return access.windows(appPid, 500ms) == expected; }))
        << "listed: " << access.windows(appPid, 500ms).value_or(QList<quint32>()).size();
    EXPECT_EQ(access.windows(4343, 500ms), QList<quint32>{other});
    // As the window service uses it: opened and read on a worker thread.
    {
        X11AppWindowAccess threaded(server.display(), QStringLiteral("thishost"));
        std::optional<QList<quint32>> fromWorker;
        QThreadPool pool;
        pool.start([&] { fromWorker = threaded.windows(4343, 500ms); });
        // fromWorker is written on the pool's thread, so it may be read only after this wait.
        pool.waitForDone();
        EXPECT_EQ(fromWorker, QList<quint32>{other});
    }
    // An unknown process gives an empty list, not a missing one; std::nullopt stands for a list
    // that could not be read, as in the test without a server.
    EXPECT_EQ(access.windows(999, 500ms), QList<quint32>{});
    EXPECT_FALSE(access.windows(appPid, 500ms)->contains(remote));

    // What window() should report for one window. A title of std::nullopt means that the window
    // has no name, not that reading is expected to fail.
    struct Expectation {
        xcb_window_t window;
        std::optional<QString> title;
        bool minimizeSettable;
        bool closeEnabled;
    };
    const std::vector<Expectation> facts = {
        {notes, QStringLiteral("Notes — draft"), true, true},
        {latin, QStringLiteral("café"), true, true},
        {untitled, std::nullopt, true, true},
        {fixed, QStringLiteral("Fixed"), false, false},
    };
    for (const Expectation& e : facts) {
        // Adds the window id to a failure message, which would otherwise not tell which entry of
        // the loop failed.
        SCOPED_TRACE(e.window);
        const AppWindowFacts read = access.window(e.window, 500ms);
        EXPECT_EQ(read.id, e.window);
        EXPECT_EQ(read.title, e.title);
        EXPECT_EQ(read.minimized, false);
        EXPECT_EQ(read.minimizeSettable, e.minimizeSettable);
        EXPECT_EQ(read.closeEnabled, e.closeEnabled);
    }

    // Minimise and restore.
    EXPECT_EQ(access.setMinimized(notes, true), AppWindowAccessResult::success);
    // A result of success does not mean that the window has changed yet, so the state is polled
    // until it has. Restoring works the same way.
    ASSERT_TRUE(pager.waitUntilHandled([&] { return access.window(notes, 500ms).minimized == true; }));
    EXPECT_EQ(access.setMinimized(notes, false), AppWindowAccessResult::success);
    ASSERT_TRUE(pager.waitUntilHandled([&] { return access.window(notes, 500ms).minimized == false; }));
    // A window the window manager does not let minimise refuses.
    EXPECT_EQ(access.setMinimized(fixed, true), AppWindowAccessResult::failure);

    // Raising focuses it, restoring it when minimised.
    EXPECT_EQ(access.raise(latin), AppWindowAccessResult::success);
    // The active window is read through X11WindowServer, so the effect of raise() is not judged by
    // the class under test.
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windowServer.activeWindow() == latin; }));
    // Notes has to be seen minimised before it is raised; otherwise the last check of this step
    // would hold even if raise() restored nothing.
    EXPECT_EQ(access.setMinimized(notes, true), AppWindowAccessResult::success);
    ASSERT_TRUE(pager.waitUntilHandled([&] { return access.window(notes, 500ms).minimized == true; }));
    EXPECT_EQ(access.setMain(notes), AppWindowAccessResult::success);
    EXPECT_EQ(access.raise(notes), AppWindowAccessResult::success);
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windowServer.activeWindow() == notes; }));
    EXPECT_EQ(access.window(notes, 500ms).minimized, false);

    // Closing asks the application, which destroys its window.
    EXPECT_EQ(access.pressClose(fixed), AppWindowAccessResult::failure);
    EXPECT_EQ(access.pressClose(hostless), AppWindowAccessResult::success);
    // The application's client has no event loop, so its events are handled inside the polled
    // condition. Without that call the close message would stay unread and the wait would run out.
    ASSERT_TRUE(pager.waitUntilHandled([&] {
        app.handleEvents();
        return !app.closeRequests.isEmpty();
    }));
    // Exactly one entry also shows that the refused close of fixed sent no message: that window
    // accepts WM_DELETE_WINDOW too and would have been listed first.
    EXPECT_EQ(app.closeRequests, QList<xcb_window_t>{hostless});
    // The client has destroyed the window by now, but the window manager's list follows a little
    // later.
    ASSERT_TRUE(pager.waitUntilHandled([&] { return !access.windows(appPid, 500ms)->contains(hostless); }));

    // A window that is gone tells nothing and refuses everything as gone.
    const AppWindowFacts gone = access.window(hostless, 500ms);
    // The missing minimised state sets a gone window apart from an untitled one, which has no
    // title either but reports false there.
    EXPECT_EQ(gone.title, std::nullopt);
    EXPECT_EQ(gone.minimized, std::nullopt);
    EXPECT_FALSE(gone.minimizeSettable);
    EXPECT_FALSE(gone.closeEnabled);
    // Expects invalidElement and not failure, the answer fixed gave: here the window does not
    // exist, there it existed but did not allow the action.
    for (AppWindowAccessResult result : {access.pressClose(hostless), access.raise(hostless),
                                         access.setMinimized(hostless, true), access.setMinimized(hostless, false)})
        EXPECT_EQ(result, AppWindowAccessResult::invalidElement);
    // 0 is XCB_WINDOW_NONE, which no window can have as its id.
    EXPECT_EQ(access.raise(0), AppWindowAccessResult::invalidElement);
}

// Uses a display number where no server is expected, so each call has to come back with an answer
// of its own instead of hanging or crashing.
TEST(X11AppWindowAccess, WithoutAServerNothingCanBeRead)
{
    X11AppWindowAccess access(QStringLiteral(":9999"));
    EXPECT_TRUE(access.isTrusted());
    EXPECT_EQ(access.windows(appPid, 100ms), std::nullopt);
    const AppWindowFacts facts = access.window(7, 100ms);
    // The id asked for is handed back even when nothing about the window could be read.
    EXPECT_EQ(facts.id, 7u);
    EXPECT_EQ(facts.title, std::nullopt);
    EXPECT_EQ(facts.minimized, std::nullopt);
    // Failure and not invalidElement: without a connection it cannot be known whether the window
    // is gone.
    EXPECT_EQ(access.raise(7), AppWindowAccessResult::failure);
    EXPECT_EQ(access.pressClose(7), AppWindowAccessResult::failure);
}

} // namespace
