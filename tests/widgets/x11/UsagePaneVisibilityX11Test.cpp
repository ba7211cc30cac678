// The usage pane's visibility probe on a real X server with a window manager
// (Xvfb and openbox): a probe process shows the Connections page, the test
// minimises and restores its window the way a user's window manager would
// (xdotool), and the token-usage service follows.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <optional>

using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11WindowProbe;
using pierlane::testsupport::X11WindowReader;
using pierlane::testsupport::XServer;

namespace {

bool runXdotool(const XServer& server, const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(server.environment());
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// The window of the probe's "MAPPED <id>" line, once it printed one.
std::optional<xcb_window_t> mappedWindow(X11WindowProbe& probe)
{
    for (const QByteArray& line : probe.output().split('\n')) {
        if (line.startsWith("MAPPED "))
            return xcb_window_t(line.mid(7).trimmed().toUInt());
    }
    return std::nullopt;
}

// The last "TOKENS" line the probe printed: 1 running, 0 stopped, -1 none.
int lastTokens(X11WindowProbe& probe)
{
    const QList<QByteArray> lines = probe.output().split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->startsWith("TOKENS "))
            return it->mid(7).trimmed().toInt();
    }
    return -1;
}

TEST(UsagePaneVisibilityX11, MinimisingTheWindowStopsTheTokenReadsAndRestoringStartsThem)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    X11WindowReader x(server.display());
    ASSERT_TRUE(x.ok());

    X11WindowProbe probe(server, "pierlane_usage_pane_probe", {}, [](QProcessEnvironment& environment) {
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    });
    // The probe prints its service's state right after the window, so the
    // lines are read here rather than one line at a time.
    std::optional<xcb_window_t> shown;
    waitUntil([&] { return (shown = mappedWindow(probe)).has_value() || probe.output().contains("NOT MAPPED"); },
              20000);
    ASSERT_TRUE(shown) << "the page was not mapped: " << probe.output().constData();
    const QString window = QString::number(*shown);
    const xcb_atom_t hidden = x.atom("_NET_WM_STATE_HIDDEN");

    // On screen: the pane holds and the service reads.
    EXPECT_TRUE(waitUntil([&] { return lastTokens(probe) == 1; }, 10000)) << probe.output().constData();

    // Minimised by the window manager: the service stops.
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("windowminimize"), QStringLiteral("--sync"), window}));
    EXPECT_TRUE(waitUntil([&] { return x.values(*shown, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(hidden); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return lastTokens(probe) == 0; }, 10000)) << probe.output().constData();

    // Restored: the service reads again.
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
    EXPECT_TRUE(waitUntil([&] { return lastTokens(probe) == 1; }, 10000)) << probe.output().constData();

    // Unmapped without minimising (withdrawn): the service stops again.
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("windowunmap"), QStringLiteral("--sync"), window}));
    EXPECT_TRUE(waitUntil([&] { return lastTokens(probe) == 0; }, 10000)) << probe.output().constData();
}

} // namespace
