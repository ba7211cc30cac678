// The running-apps service on a real X session: Xvfb with openbox, and real
// X programs (xterm, xeyes) started from desktop entries that the test
// writes into its private applications folder.
#include "dock/apps/AppWindowService.h"
#include "dock/model/RunningAppsService.h"

#include "platform/WindowServerWorkspace.h"
#include "platform/linux/X11AppWindowAccess.h"
#include "platform/linux/X11WindowServer.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

// Returns the full path, which the tests use to name the application when they call the service.
// The file is closed on return, so the text is on disk before a scan reads it.
QString writeEntry(const QString& folder, const QString& id, const QString& body)
{
    const QString path = folder + QLatin1Char('/') + id;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body.toUtf8());
    return path;
}

// The window in front as the window manager says, asked by another client.
QString activeWindowTitle(const XServer& server)
{
    QProcess xdotool;
    // Points xdotool at the test's X server instead of the display this process was started on. If
    // it fails or has no active window to report, the output is empty and matches no expected
    // title.
    xdotool.setProcessEnvironment(server.environment());
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    xdotool.waitForFinished(10000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// Builds a chain in which each part uses the one before it: X server, window connection,
// workspace, service. The later parts hold plain pointers to the earlier ones, so they are taken
// down in the reverse order.
struct RunningAppsOnX : ::testing::Test {
    std::unique_ptr<XServer> server;
    QString folder;
    QString terminalEntry;
    QString eyesEntry;
    QByteArray oldDisplay;
    std::unique_ptr<X11WindowServer> windows;
    std::unique_ptr<WindowServerWorkspace> workspace;
    MemoryUserDefaults defaults;
    std::unique_ptr<RunningAppsService> service;

    void SetUp() override
    {
        // Skipping here leaves server null, which is how TearDown knows that nothing was set up.
        if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xeyes")).isEmpty())
            GTEST_SKIP() << "xterm and xeyes are not installed (scripts/setup installs them)";
        server = std::make_unique<XServer>();
        // The tests depend on a window manager, since activating and minimising windows are
        // requests that it carries out.
        ASSERT_TRUE(server->windowManagerRunning());
        // The programs the workspace starts inherit this process's display.
        oldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", server->display().toLocal8Bit());

        // The standard place for a user's desktop entries. It may not exist yet, so it is created
        // before the entries are written.
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The fixed title is what the active window and the window list are checked against, and
        // the sleep keeps xterm open for longer than the test needs. StartupWMClass ties the
        // window to this entry through its window class.
        terminalEntry = writeEntry(folder, QStringLiteral("pierlane-test-terminal.desktop"),
                                   QStringLiteral("[Desktop Entry]\nType=Application\nName=Test Terminal\n"
                                                  "Exec=xterm -title \"Test Terminal\" -e sleep 600\n"
                                                  "StartupWMClass=XTerm\nIcon=utilities-terminal\n"));
        eyesEntry = writeEntry(folder, QStringLiteral("pierlane-test-eyes.desktop"),
                               QStringLiteral("[Desktop Entry]\nType=Application\nName=Test Eyes\nExec=xeyes\n"
                                              "StartupWMClass=XEyes\n"));

        windows = std::make_unique<X11WindowServer>(server->display());
        ASSERT_TRUE(windows->open());
        WindowServerWorkspace::Environment environment = WindowServerWorkspace::systemEnvironment();
        const QString only = folder;
        // Limits the index to the test's own folder, so that entries installed on the machine
        // cannot claim the windows. The lambda holds its own copy of the path.
        environment.scanEntries = [only] { return DesktopEntryIndex::scan({only}); };
        workspace = std::make_unique<WindowServerWorkspace>(windows.get(), environment);

        RunningAppsService::Environment serviceEnvironment;
        serviceEnvironment.workspace = workspace.get();
        serviceEnvironment.defaults = &defaults;
        // With no click interval, a test may open the same entry again and again without being
        // held back as a repeated click.
        serviceEnvironment.clickInterval = [] { return 0.0; };
        service = std::make_unique<RunningAppsService>(serviceEnvironment, nullptr);
        service->start();
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there is no workspace to ask for its
        // applications.
        if (!server)
            return;
        // End whatever still runs before the X server goes.
        for (const WorkspaceApplicationPointer& application : workspace->runningApplications())
            application->forceTerminate();
        // The service goes before the workspace it reads, the workspace before its window
        // connection, and the X server last.
        service.reset();
        workspace.reset();
        windows.reset();
        server.reset();
        qputenv("DISPLAY", oldDisplay);
    }

    // Looks the app up by name in the current snapshot and returns a copy, or nothing when it is
    // not listed. A copy does not follow later changes, so the tests call this again for fresh
    // state.
    std::optional<RunningDockApp> running(const QString& name) const
    {
        for (const RunningDockApp& app : service->snapshot().apps) {
            if (app.name == name)
                return app;
        }
        return std::nullopt;
    }

    // Gives the first process the service knows for the entry, or null when there is none. As a
    // program may come or go while a test waits, some waits check for null before they use the
    // result.
    WorkspaceApplicationPointer application(const QString& path) const
    {
        const auto found = service->applications(path);
        return found.isEmpty() ? nullptr : std::dynamic_pointer_cast<WorkspaceApplication>(found.first());
    }
};

} // namespace

TEST_F(RunningAppsOnX, LaunchesListsActivatesHidesAndQuitsRealPrograms)
{
    service->open(terminalEntry);
    EXPECT_TRUE(service->launchToken(terminalEntry)) << "the icon bounces from the click on";
    ASSERT_TRUE(waitUntil([&] { return running(QStringLiteral("Test Terminal")).has_value(); }, 15000));
    // Started after the terminal is listed, so that the terminal later has to be brought forward
    // past another program's window.
    service->open(eyesEntry);
    ASSERT_TRUE(waitUntil([&] { return running(QStringLiteral("Test Eyes")).has_value(); }, 15000));
    EXPECT_EQ(running(QStringLiteral("Test Terminal"))->path, terminalEntry);
    ASSERT_TRUE(waitUntil([&] { return service->launchTokens().isEmpty(); }, 20000))
        << "the bounce ends once the windows are there";

    // Bringing the terminal forward makes its window the active one.
    ASSERT_TRUE(waitUntil([&] { return activeWindowTitle(*server) == QStringLiteral("Test Terminal") || [&] {
        // Reached only while another window is in front. The inner lambda returns false, so
        // waitUntil keeps polling and the request is repeated until the title matches.
        service->open(terminalEntry);
        return false;
    }(); }, 10000));
    // xdotool has already seen the change, but the service learns of it through its own refresh,
    // so its flag is awaited separately.
    ASSERT_TRUE(waitUntil([&] { return running(QStringLiteral("Test Terminal"))->active; }));
    EXPECT_FALSE(running(QStringLiteral("Test Eyes"))->active);

    // The window list of the terminal is its one window, and minimising it
    // there hides the application.
    const WorkspaceApplicationPointer eyes = application(eyesEntry);
    ASSERT_TRUE(eyes);
    EXPECT_GT(eyes->processIdentifier(), 0);
    // The window list has its own access to the display and shares no state with the service, so
    // each side shows the other's effect only through the X server.
    AppWindowService windowList(std::make_shared<X11AppWindowAccess>(server->display()));
    // The list is chosen by process id, which is the id of a running app in the snapshot. Loading
    // ends on a later turn, hence the wait.
    windowList.refresh(running(QStringLiteral("Test Terminal"))->id);
    ASSERT_TRUE(waitUntil([&] { return !windowList.loading(); }));
    ASSERT_EQ(windowList.items().size(), 1);
    EXPECT_EQ(windowList.items()[0].title, QStringLiteral("Test Terminal"));
    EXPECT_FALSE(windowList.items()[0].minimized);
    std::optional<bool> minimised;
    windowList.perform(AppWindowAction::minimize, windowList.items()[0], [&](bool ok) { minimised = ok; });
    ASSERT_TRUE(waitUntil([&] { return minimised.has_value(); }));
    EXPECT_TRUE(*minimised);
    // The terminal has a single window, so minimising that window is enough for the whole
    // application to count as hidden.
    ASSERT_TRUE(waitUntil([&] { return application(terminalEntry)->isHidden(); }));
    // The list is read again at once, maybe before the window manager has
    // acted: list again until it shows the state.
    const qint32 terminalID = running(QStringLiteral("Test Terminal"))->id;
    ASSERT_TRUE(waitUntil([&] {
        // While a read is under way its result is awaited, so refreshes do not pile up.
        if (windowList.loading())
            return false;
        // The list may be empty between reads, so its size is checked before the first item is
        // used.
        if (!windowList.items().isEmpty() && windowList.items()[0].minimized)
            return true;
        windowList.refresh(terminalID);
        return false;
    }));
    // Focusing a minimised window has to restore it, which also ends the hidden state of the
    // application. The wait below checks that effect, so the result is ignored.
    windowList.perform(AppWindowAction::focus, windowList.items()[0], [](bool) {});
    ASSERT_TRUE(waitUntil([&] { return !application(terminalEntry)->isHidden(); }));

    // Hide minimises every window; showing brings them back.
    service->setHidden(eyesEntry, true);
    ASSERT_TRUE(waitUntil([&] { return application(eyesEntry) && application(eyesEntry)->isHidden(); }));
    service->setHidden(eyesEntry, false);
    ASSERT_TRUE(waitUntil([&] { return application(eyesEntry) && !application(eyesEntry)->isHidden(); }));

    // Quit asks the windows to close; the program ends and leaves the list.
    std::optional<bool> quit;
    service->quit(eyesEntry, AppQuitMode::normal, [&](bool success) { quit = success; });
    ASSERT_TRUE(waitUntil([&] { return quit.has_value(); }));
    EXPECT_TRUE(*quit);
    // The callback reports on the request, not on the end of the program. Leaving the list is a
    // later step with its own wait.
    ASSERT_TRUE(waitUntil([&] { return !running(QStringLiteral("Test Eyes")); }, 10000));

    // Force quit ends the process itself.
    const qint32 terminalPID = running(QStringLiteral("Test Terminal"))->id;
    // The process id was read just above, before the quit, because afterwards the snapshot has no
    // entry to take it from.
    std::optional<bool> forced;
    service->quit(terminalEntry, AppQuitMode::force, [&](bool success) { forced = success; });
    ASSERT_TRUE(waitUntil([&] { return forced.has_value(); }));
    EXPECT_TRUE(*forced);
    ASSERT_TRUE(waitUntil([&] { return !running(QStringLiteral("Test Terminal")); }, 10000));
    // Holds once either the process has no executable under /proc or the service finds no
    // application for the entry; it fails only if both are still there.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1/exe").arg(terminalPID)) && application(terminalEntry));
}

TEST_F(RunningAppsOnX, AnEntryThatCannotStartReportsTheFailure)
{
    // The entry itself is well formed and only its program cannot be found, so the failure comes
    // from starting it. The error text names the app by the entry's Name, "Missing", not by its
    // file or command.
    const QString broken = writeEntry(folder, QStringLiteral("pierlane-test-missing.desktop"),
                                      QStringLiteral("[Desktop Entry]\nType=Application\nName=Missing\n"
                                                     "Exec=pierlane-no-such-program-here\n"));
    service->open(broken);
    ASSERT_TRUE(waitUntil([&] { return service->launchError().has_value(); }));
    EXPECT_EQ(*service->launchError(), QStringLiteral("The application \u201CMissing\u201D can\u2019t be opened."));
    // A failed start must end the bounce as well, since no window will appear to end it.
    EXPECT_FALSE(service->launchToken(broken));
}
