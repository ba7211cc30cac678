// Runs against a real X server: Xvfb with openbox, started by the test. The
// test's own X client makes the application windows, names them as
// applications do and closes a window when asked to, as a well-behaved
// application would.
#include "platform/linux/X11WindowServer.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/X11AppClient.h"
#include "platform/x11/XServer.h"
#include "platform/WindowServerContract.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::XServer;

namespace {

using AppClient = pierlane::testsupport::X11AppClient;

std::optional<ServerWindow> find(const QList<ServerWindow>& windows, quint32 id)
{
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const ServerWindow& w) { return w.id == id; });
    return found == windows.end() ? std::nullopt : std::optional<ServerWindow>(*found);
}

TEST(X11WindowServer, ListsFollowsAndActsOnApplicationWindows)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    X11WindowServer windows(server.display());
    EXPECT_FALSE(windows.isOpen());
    EXPECT_TRUE(windows.windows().isEmpty());
    EXPECT_FALSE(windows.activate(1));
    ASSERT_TRUE(windows.open());
    ASSERT_TRUE(windows.open());
    EXPECT_TRUE(windows.isOpen());
    int changes = 0;
    QObject::connect(&windows, &WindowServer::changed, [&] { ++changes; });

    X11TestClient pager(server.display());
    AppClient app(server.display());
    ASSERT_TRUE(pager.ready());
    ASSERT_TRUE(app.ready());
    const QString title = QStringLiteral("Notes — draft");
    const xcb_window_t first = app.createWindow(4242, "notes", "Notes", title, "thishost");
    const xcb_window_t second = app.createWindow(4343, "viewer", "Viewer", QStringLiteral("pictures"), "otherhost");

    // Listed bottom to top with what the windows say about themselves.
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windows.windows().size() == 2 && changes > 0; }));
    QList<ServerWindow> list = windows.windows();
    EXPECT_EQ(list[0].id, first);
    EXPECT_EQ(list[1].id, second);
    EXPECT_EQ(list[0].pid, 4242);
    EXPECT_EQ(list[0].wmClassInstance, QStringLiteral("notes"));
    EXPECT_EQ(list[0].wmClass, QStringLiteral("Notes"));
    EXPECT_EQ(list[0].title, title);
    EXPECT_EQ(list[0].clientMachine, QStringLiteral("thishost"));
    EXPECT_EQ(list[0].desktop, 0u);
    EXPECT_FALSE(list[0].minimized);
    EXPECT_FALSE(list[0].fullscreen);
    EXPECT_GE(list[0].frame.width(), 300);
    EXPECT_GT(list[0].frame.height(), 200);
    EXPECT_EQ(list[1].wmClass, QStringLiteral("Viewer"));
    EXPECT_EQ(list[1].clientMachine, QStringLiteral("otherhost"));

    // A new title of a client is a change (once what mapping the windows
    // set off has settled).
    pierlane::testsupport::spinFor(300);
    int before = changes;
    app.setTitle(first, QStringLiteral("renamed"));
    ASSERT_TRUE(waitUntil([&] { return changes > before; }));
    EXPECT_EQ(find(windows.windows(), first)->title, QStringLiteral("renamed"));

    // Activation raises and focuses.
    before = changes;
    ASSERT_TRUE(windows.activate(first));
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windows.activeWindow() == first; }));
    ASSERT_TRUE(waitUntil([&] { return changes > before && windows.windows().last().id == first; }));

    // Minimising.
    before = changes;
    ASSERT_TRUE(windows.minimize(first));
    ASSERT_TRUE(pager.waitUntilHandled([&] {
        const std::optional<ServerWindow> now = find(windows.windows(), first);
        return now && now->minimized;
    }));
    ASSERT_TRUE(waitUntil([&] { return changes > before; }));
    // The focus leaves it, a moment later.
    EXPECT_TRUE(pager.waitUntilHandled([&] { return windows.activeWindow() != first; }));

    // Activating a minimised window on another desktop switches there and
    // restores it.
    app.moveToDesktop(first, 1);
    ASSERT_TRUE(pager.waitUntilHandled([&] { return find(windows.windows(), first)->desktop == 1u; }));
    ASSERT_EQ(app.currentDesktop(), 0u);
    ASSERT_TRUE(windows.activate(first));
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windows.activeWindow() == first; }));
    EXPECT_EQ(app.currentDesktop(), 1u);
    EXPECT_FALSE(find(windows.windows(), first)->minimized);

    // Closing asks the application, which destroys its window.
    before = changes;
    ASSERT_TRUE(windows.close(second));
    ASSERT_TRUE(pager.waitUntilHandled([&] {
        app.handleEvents();
        // The list is read straight from the server; the notice follows
        // through the event loop.
        return windows.windows().size() == 1 && changes > before;
    }));
    EXPECT_EQ(app.closeRequests.size(), 1);
    EXPECT_EQ(windows.windows().first().id, first);
    EXPECT_GT(changes, before);

    // Windows that are no clients, and a closed backend, are refused.
    // openbox takes a destroyed window off its list a moment after it went.
    EXPECT_TRUE(pager.waitUntilHandled([&] { return !windows.activate(second); }));
    EXPECT_FALSE(windows.minimize(0));
    EXPECT_FALSE(windows.close(12345));
    windows.close();
    EXPECT_FALSE(windows.isOpen());
    EXPECT_TRUE(windows.windows().isEmpty());
    EXPECT_EQ(windows.activeWindow(), std::nullopt);
    EXPECT_FALSE(windows.close(first));
    before = changes;
    app.setTitle(first, QStringLiteral("unseen"));
    pierlane::testsupport::spinFor(200);
    EXPECT_EQ(changes, before);
}

TEST(X11WindowServer, ActsAsEveryBackendDoes)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    X11TestClient pager(server.display());
    AppClient app(server.display());
    ASSERT_TRUE(pager.ready());
    ASSERT_TRUE(app.ready());
    const xcb_window_t first = app.createWindow(4242, "notes", "Notes", QStringLiteral("first"), "thishost");
    const xcb_window_t second = app.createWindow(4343, "viewer", "Viewer", QStringLiteral("second"), "thishost");

    X11WindowServer windows(server.display());
    // The application answers close requests as it goes.
    auto settle = [&](const std::function<bool()>& condition) {
        return pager.waitUntilHandled([&] {
            app.handleEvents();
            return condition();
        });
    };
    pierlane::testsupport::expectWindowServerActions(windows, first, second, {0, 12345}, settle);
}

TEST(X11WindowServer, OpenFailsWithoutAServer)
{
    X11WindowServer windows(QStringLiteral(":9999"));
    EXPECT_FALSE(windows.open());
    EXPECT_FALSE(windows.isOpen());
}

} // namespace
