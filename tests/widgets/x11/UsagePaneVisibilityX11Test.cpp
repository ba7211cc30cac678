// The usage pane's visibility probe on a real X server with a window manager
// (Xvfb and openbox): a probe process shows the Connections page, the test
// minimises and restores its window the way a user's window manager would
// (xdotool) or covers it with a window of its own, and the token-usage
// service follows: while the window is minimised or covered the process reads
// nothing of a log that keeps growing.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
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

// The bytes the process has read so far, sockets included.
qint64 bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).trimmed().toLongLong();
    }
    return -1;
}

// Appends token-count lines to `log`, about 20 KB every half second, for
// six and a half seconds (more than one of the service's five-second passes),
// and returns how many bytes `pid` read meanwhile.
qint64 readWhileTheLogGrows(const QString& log, qint64 pid)
{
    const qint64 before = bytesRead(pid);
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += R"({"type":"event_msg","timestamp":"2026-12-19T13:00:00.000Z","payload":{"type":"token_count",)"
                 R"("info":{"total_token_usage":{"input_tokens":80,"output_tokens":20,"total_tokens":100}}}})"
                 "\n";
    for (int i = 0; i < 13; ++i) {
        QFile file(log);
        if (file.open(QIODevice::Append))
            file.write(lines);
        file.close();
        QThread::msleep(500);
    }
    return bytesRead(pid) - before;
}

// The probe over a home folder with one Codex log, on a private X server
// with openbox, its page shown and its services reading.
class UsagePaneVisibilityX11WithLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const QString folder = home.filePath(QStringLiteral(".codex/sessions/2026/12/19"));
        ASSERT_TRUE(QDir().mkpath(folder));
        log = folder + QStringLiteral("/rollout-pane.jsonl");
        {
            QFile file(log);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"type":"session_meta","payload":{"id":"019a-codex","cwd":"/w"}})" "\n");
        }
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
        probe = std::make_unique<X11WindowProbe>(server, "pierlane_usage_pane_probe",
                                                 QStringList{QStringLiteral("--home-logs")},
                                                 [this](QProcessEnvironment& environment) {
                                                     environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
                                                     environment.insert(QStringLiteral("HOME"), home.path());
                                                     environment.remove(QStringLiteral("CODEX_HOME"));
                                                     environment.remove(QStringLiteral("CLAUDE_CONFIG_DIR"));
                                                 });
        waitUntil([&] { return (shown = mappedWindow(*probe)).has_value() || probe->output().contains("NOT MAPPED"); },
                  20000);
        ASSERT_TRUE(shown) << "the page was not mapped: " << probe->output().constData();
        pid = probe->processId();
        ASSERT_GT(bytesRead(pid), 0);
        ASSERT_TRUE(waitUntil([&] { return lastTokens(*probe) == 1; }, 10000)) << probe->output().constData();
    }

    QTemporaryDir home;
    QString log;
    XServer server;
    std::unique_ptr<X11WindowProbe> probe;
    std::optional<xcb_window_t> shown;
    qint64 pid = 0;
};

// A window of the test's own over the whole screen, above everything the
// window manager keeps (override-redirect), mapped until it goes.
class CoveringWindow {
public:
    explicit CoveringWindow(const QString& display)
    {
        const QByteArray name = display.toLocal8Bit();
        int screenNumber = 0;
        m_xcb = xcb_connect(name.constData(), &screenNumber);
        if (xcb_connection_has_error(m_xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        const xcb_screen_t* screen = screens.data;
        m_window = xcb_generate_id(m_xcb);
        const uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    }
    ~CoveringWindow() { xcb_disconnect(m_xcb); }

    void map(bool mapped)
    {
        if (mapped)
            xcb_map_window(m_xcb, m_window);
        else
            xcb_unmap_window(m_xcb, m_window);
        xcb_flush(m_xcb);
    }

private:
    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

TEST_F(UsagePaneVisibilityX11WithLog, AWindowOverThePaneStopsTheReadsAndTakingItAwayStartsThem)
{
    // Covered whole by another window: the service stops and reads nothing.
    CoveringWindow cover(server.display());
    cover.map(true);
    EXPECT_TRUE(waitUntil([&] { return lastTokens(*probe) == 0; }, 10000)) << probe->output().constData();
    // A pass already under way may still finish its read.
    QThread::msleep(1000);
    // What the process reads meanwhile is the X server's chatter (two
    // connections of it now), less than one pass would read of the log.
    const qint64 coveredRead = readWhileTheLogGrows(log, pid);
    EXPECT_LT(coveredRead, 16'000) << "read while covered";

    // Uncovered: the service reads again.
    cover.map(false);
    EXPECT_TRUE(waitUntil([&] { return lastTokens(*probe) == 1; }, 10000)) << probe->output().constData();
    const qint64 uncoveredRead = readWhileTheLogGrows(log, pid);
    EXPECT_GE(uncoveredRead, 20'000) << "read once uncovered";
    std::printf("read while covered %lld, uncovered %lld bytes\n", static_cast<long long>(coveredRead),
                static_cast<long long>(uncoveredRead));
}

TEST_F(UsagePaneVisibilityX11WithLog, AMinimisedPaneReadsNothingOfAGrowingLog)
{
    const QString window = QString::number(*shown);

    // Shown: the appended lines are read (the reader's budget is 128 KiB a
    // pass, so at least one pass's worth of what was appended).
    const qint64 shownRead = readWhileTheLogGrows(log, pid);
    EXPECT_GE(shownRead, 20'000) << "read while shown";

    ASSERT_TRUE(runXdotool(server, {QStringLiteral("windowminimize"), QStringLiteral("--sync"), window}));
    ASSERT_TRUE(waitUntil([&] { return lastTokens(*probe) == 0; }, 10000));
    // A pass already under way may still finish its read.
    QThread::msleep(1000);
    // Minimised: what the process reads is the X server's chatter, not the log.
    const qint64 minimisedRead = readWhileTheLogGrows(log, pid);
    EXPECT_LT(minimisedRead, 8'000) << "read while minimised";

    ASSERT_TRUE(runXdotool(server, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
    ASSERT_TRUE(waitUntil([&] { return lastTokens(*probe) == 1; }, 10000));
    const qint64 restoredRead = readWhileTheLogGrows(log, pid);
    EXPECT_GE(restoredRead, 20'000) << "read once restored";
    std::printf("read while shown %lld, minimised %lld, restored %lld bytes\n", static_cast<long long>(shownRead),
                static_cast<long long>(minimisedRead), static_cast<long long>(restoredRead));
}

} // namespace
