// The workspace made from a window list: which applications run, the notices
// that come from one grouping to the next, opening from desktop entries, the
// installed applications read again when their folder changes, and the login
// session's notices around a sleep passed on.
#include "platform/WindowServerWorkspace.h"

#include "platform/memory/MemorySessionState.h"
#include "platform/memory/MemoryWindowServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// Builds a window whose class, lower-case instance and title all come from one word. The default
// host equals the host name in the fixture's environment, which makes the process a local one;
// another host makes the pid foreign.
ServerWindow workspaceWindow(quint32 id, qint64 pid, const QString& wmClass, const QString& host = QStringLiteral("thishost"))
{
    ServerWindow result;
    result.id = id;
    result.pid = pid;
    result.wmClassInstance = wmClass.toLower();
    result.wmClass = wmClass;
    result.title = wmClass + QStringLiteral(" window");
    result.clientMachine = host;
    return result;
}

// One recorded call to the launcher. The ended callback is kept so that a test can decide when the
// program is over by calling it.
struct Launch {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    std::function<void()> ended;
};

// Surrounds a workspace with replaceable parts: entry() writes desktop files into the folder, the
// environment's scan reads them from there, and its launcher records calls instead of starting
// processes. The environment's callbacks use the fixture's fields, so a workspace must not outlive
// the fixture; each test keeps its own as a local.
class WindowServerWorkspaceTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    MemoryWindowServer server;
    QList<Launch> launches;
    // While this is set, the launcher fails with this text and records no launch.
    std::optional<QString> launchFailure;
    // The first launch gets pid 900, the next 901. A test that shows a window for a launched
    // program gives the window that pid.
    qint64 nextPid = 900;
    // Counts how often the environment is asked for the file manager, which shows when the lookup
    // happens and whether its result is kept.
    int fileManagerAsked = 0;

    // Creates the desktop file or replaces its whole content, and closes it on return. The check
    // is an EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value.
    QString entry(const QString& id, const QString& body)
    {
        const QString path = folder.filePath(id);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body.toUtf8());
        return path;
    }

    // The deadline is how long a launch may go without a window. The default of 15 seconds keeps
    // it out of the way of tests that are not about it.
    WindowServerWorkspace::Environment environment(int deadlineMs = 15000)
    {
        WindowServerWorkspace::Environment result;
        const QString only = folder.path();
        result.scanEntries = [only] { return DesktopEntryIndex::scan({only}); };
        result.hostName = QStringLiteral("thishost");
        // An application whose entry has this id is reported under the Finder identifier instead
        // of its own file name.
        result.fileManagerId = [this] {
            ++fileManagerAsked;
            return QStringLiteral("files.desktop");
        };
        result.launchDeadlineMs = deadlineMs;
        // The scanned folder is also the watched one, so writing an entry during a test leads to a
        // new reading.
        result.watchedFolders = {folder.path()};
        // Follows the contract of a real launcher: a pid on success, or no value and a text in
        // error on failure.
        result.launcher = [this](const QString& program, const QStringList& arguments, const QString& directory,
                                 std::function<void()> ended, QString* error) -> std::optional<qint64> {
            if (launchFailure) {
                *error = *launchFailure;
                return std::nullopt;
            }
            launches.append({program, arguments, directory, std::move(ended)});
            return nextPid++;
        };
        return result;
    }

    static QStringList names(const QList<WorkspaceApplicationPointer>& applications)
    {
        QStringList result;
        for (const auto& application : applications)
            result.append(application->localizedName());
        return result;
    }
};

} // namespace

TEST_F(WindowServerWorkspaceTest, NoticesFollowTheWindowList)
{
    // StartupWMClass is what ties a window to its entry here, since the windows are made with the
    // same word as their class.
    entry("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\nStartupWMClass=Editor\n");
    entry("files.desktop", "[Desktop Entry]\nType=Application\nName=Files\nExec=/bin/true\nStartupWMClass=Files\n");
    server.setWindows({workspaceWindow(1, 101, "Files")});
    // The test does not open the server itself. An in-memory server lists nothing while closed, so
    // the workspace has to open it for Files to be found running.
    WindowServerWorkspace workspace(&server, environment());
    QSignalSpy launched(&workspace, &Workspace::didLaunchApplication);
    QSignalSpy activated(&workspace, &Workspace::didActivateApplication);
    QSignalSpy hidden(&workspace, &Workspace::didHideApplication);
    QSignalSpy unhidden(&workspace, &Workspace::didUnhideApplication);
    QSignalSpy terminated(&workspace, &Workspace::didTerminateApplication);
    ASSERT_EQ(names(workspace.runningApplications()), QStringList{"Files"});
    const WorkspaceApplicationPointer files = workspace.runningApplications().first();
    EXPECT_EQ(files->bundleIdentifier(), QStringLiteral("com.apple.finder")) << "the file manager never quits";
    EXPECT_EQ(launched.size(), 0) << "what runs at the start is no news";

    // Windows 2 and 3 share a pid and a class, so they form one application and bring one launch
    // notice, not two.
    server.setWindows({workspaceWindow(1, 101, "Files"), workspaceWindow(2, 202, "Editor"), workspaceWindow(3, 202, "Editor")});
    ASSERT_EQ(launched.size(), 1);
    const WorkspaceApplicationPointer editor = workspace.runningApplications().last();
    EXPECT_EQ(editor->localizedName(), QStringLiteral("Editor"));
    EXPECT_EQ(editor->processIdentifier(), 202);
    EXPECT_TRUE(editor->isRegular());
    EXPECT_TRUE(editor->isFinishedLaunching());
    EXPECT_EQ(editor->bundleIdentifier(), QStringLiteral("editor.desktop"));

    // Window 3 is the second of Editor's windows; activating any one of them makes the whole
    // application frontmost.
    server.setActiveWindow(3);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(workspace.frontmostApplication(), editor);

    // Hiding minimises every window; the notice comes once all are, from
    // the window server's change notice in a later turn of the event loop.
    EXPECT_TRUE(editor->hide());
    // No event loop has run since the request, so the notice cannot have arrived yet.
    EXPECT_EQ(hidden.size(), 0);
    ASSERT_TRUE(waitUntil([&] { return hidden.size() == 1; }));
    EXPECT_TRUE(editor->isHidden());
    EXPECT_TRUE(editor->unhide());
    ASSERT_TRUE(waitUntil([&] { return unhidden.size() == 1; }));
    EXPECT_FALSE(editor->isHidden());
    // Restoring the windows one after another must not bring a second hide notice on the way.
    EXPECT_EQ(hidden.size(), 1);

    // Quit asks each window to close; the application goes with them.
    EXPECT_TRUE(editor->terminate());
    ASSERT_TRUE(waitUntil([&] { return terminated.size() == 1; }));
    // The application has left the running list, but the shared pointer held here still works and
    // reports the end.
    EXPECT_TRUE(editor->isTerminated());
    EXPECT_EQ(names(workspace.runningApplications()), QStringList{"Files"});
    EXPECT_FALSE(editor->terminate()) << "no windows left to ask";
}

namespace {

// A window server whose change notice arrives inside the action itself, so
// that the workspace regroups while an application's request is still going
// through its windows.
class AnnouncesAtOnceWindowServer : public MemoryWindowServer {
public:
    // Each action is first carried out by the base class, and the notice follows before the caller
    // gets its result back.
    bool activate(quint32 id) override { return announced(MemoryWindowServer::activate(id)); }
    bool minimize(quint32 id) override { return announced(MemoryWindowServer::minimize(id)); }
    bool close(quint32 id) override { return announced(MemoryWindowServer::close(id)); }

private:
    // Announces successful actions only. The signal comes after the list has changed, so a
    // listener that reads the windows at once sees the new state.
    bool announced(bool done)
    {
        if (done)
            emit changed();
        return done;
    }
};

} // namespace

TEST_F(WindowServerWorkspaceTest, RequestsReachEveryWindowWhenNoticesArriveAtOnce)
{
    entry("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\nStartupWMClass=Editor\n");
    AnnouncesAtOnceWindowServer eager;
    // With three windows the workspace regroups while some are still to be handled, so a request
    // that walked a list replaced by the regrouping could miss the later ones.
    eager.setWindows({workspaceWindow(2, 202, "Editor"), workspaceWindow(3, 202, "Editor"), workspaceWindow(4, 202, "Editor")});
    WindowServerWorkspace workspace(&eager, environment());
    QSignalSpy hidden(&workspace, &Workspace::didHideApplication);
    QSignalSpy terminated(&workspace, &Workspace::didTerminateApplication);
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    const WorkspaceApplicationPointer editor = workspace.runningApplications().first();

    // After the first window is minimised the workspace regroups with two still showing, so the
    // application is not hidden yet. Only the last of the three completes it, which is why a
    // single hide notice is expected.
    EXPECT_TRUE(editor->hide());
    for (const ServerWindow& server : eager.windows())
        EXPECT_TRUE(server.minimized) << server.id;
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(hidden.size(), 1);

    // Activating a window restores it and also raises it, so the order in which the windows are
    // handled decides the final stacking.
    EXPECT_TRUE(editor->unhide());
    for (const ServerWindow& server : eager.windows())
        EXPECT_FALSE(server.minimized) << server.id;
    EXPECT_EQ(eager.windows().last().id, 4u) << "restored bottom to top";

    // Everything is checked without waiting, because this server's notices arrive inside the
    // request. The application ends once, with its last window, and not once for each closed
    // window.
    EXPECT_TRUE(editor->terminate());
    EXPECT_TRUE(eager.windows().isEmpty());
    EXPECT_EQ(terminated.size(), 1);
    EXPECT_TRUE(editor->isTerminated());
}

TEST_F(WindowServerWorkspaceTest, ForceQuitNeverSignalsAnotherMachinesProcess)
{
    entry("remote.desktop", "[Desktop Entry]\nType=Application\nName=Remote\nExec=/bin/true\nStartupWMClass=Remote\n");
    // The pid 4242 counts processes on the other host. On this machine the same number may belong
    // to an unrelated program or to none.
    server.setWindows({workspaceWindow(1, 4242, "Remote", QStringLiteral("otherhost"))});
    WindowServerWorkspace workspace(&server, environment());
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    // The refusal must be reported as false, so the caller does not take the application for
    // ended.
    EXPECT_FALSE(workspace.runningApplications().first()->forceTerminate());
}

TEST_F(WindowServerWorkspaceTest, OpenLaunchesFromTheEntryOrBringsTheAppForward)
{
    // The Exec line holds two field codes: %c becomes the entry's Name, and %f stands for a file.
    // No file is passed, so %f disappears and leaves --file as the last argument.
    const QString editorPath = entry("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n"
                                                       "Exec=/bin/echo --name %c --file %f\nPath=/tmp\n"
                                                       "StartupWMClass=Editor\n");
    WindowServerWorkspace workspace(&server, environment());
    QSignalSpy willLaunch(&workspace, &Workspace::willLaunchApplication);
    QSignalSpy launched(&workspace, &Workspace::didLaunchApplication);
    // The outer optional is filled when the callback runs; the inner one carries an error or
    // nothing.
    std::optional<std::optional<QString>> answer;
    workspace.openApplication(editorPath, {}, [&](const std::optional<QString>& error) { answer = error; });
    // The launcher is called within openApplication itself, so the launch can be checked before
    // any event loop turn.
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].program, QStringLiteral("/bin/echo"));
    EXPECT_EQ(launches[0].arguments, (QStringList{"--name", "Editor", "--file"}));
    EXPECT_EQ(launches[0].workingDirectory, QStringLiteral("/tmp"));
    ASSERT_EQ(willLaunch.size(), 1);
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    // The application is already listed while it starts, before it has any window, and is marked
    // as not finished launching.
    const WorkspaceApplicationPointer pending = workspace.runningApplications().first();
    EXPECT_FALSE(pending->isFinishedLaunching());
    EXPECT_FALSE(answer) << "the answer comes on a later turn";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    // Its first window ends the launch: the same application, now finished.
    server.setWindows({workspaceWindow(7, 900, "Editor")});
    // The window's pid 900 is the one the launcher returned, so the window belongs to the pending
    // launch and the launch notice comes now.
    ASSERT_EQ(launched.size(), 1);
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    // The same object must carry on from pending to running, so that callers holding the pointer
    // see it finish.
    EXPECT_EQ(workspace.runningApplications().first(), pending);
    EXPECT_TRUE(pending->isFinishedLaunching());

    // Opening it again brings it forward instead of starting another.
    answer.reset();
    workspace.openApplication(editorPath, {}, [&](const std::optional<QString>& error) { answer = error; });
    // The count stays at one: the second request found the running application and activated its
    // window 7 instead.
    EXPECT_EQ(launches.size(), 1);
    EXPECT_EQ(server.activeWindow(), 7u);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}

TEST_F(WindowServerWorkspaceTest, LaunchesWithoutAWindowEnd)
{
    // Without a StartupWMClass and without any window, the launch itself is the only reason this
    // application is listed.
    const QString toolPath = entry("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=/bin/true\n");
    // A deadline of 200 ms lets the second half of the test pass it quickly; the first half ends
    // the program by hand before that.
    WindowServerWorkspace workspace(&server, environment(200));
    QSignalSpy terminated(&workspace, &Workspace::didTerminateApplication);

    // The program ends before showing a window.
    workspace.openApplication(toolPath, {}, [](const std::optional<QString>&) {});
    ASSERT_EQ(launches.size(), 1);
    const WorkspaceApplicationPointer first = workspace.runningApplications().first();
    // Plays the program's exit. The application must go at once, without waiting for the deadline.
    launches[0].ended();
    ASSERT_EQ(terminated.size(), 1);
    EXPECT_TRUE(first->isTerminated());
    EXPECT_TRUE(workspace.runningApplications().isEmpty());

    // A program that keeps running without a window stops counting after
    // the deadline.
    workspace.openApplication(toolPath, {}, [](const std::optional<QString>&) {});
    // The ended callback of this second launch is not called, so only the deadline can take the
    // application off the list.
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return workspace.runningApplications().isEmpty(); }));
    // One end for each of the two launches: a notice from the exit and one from the deadline.
    EXPECT_EQ(terminated.size(), 2);
}

TEST_F(WindowServerWorkspaceTest, EntriesThatCannotStartReportWhy)
{
    struct Case {
        const char* name;
        QString body;
        std::optional<QString> launcherError;
        QString expected;
    };
    // The message names the application by its entry's Name, not its file.
    const auto cannot = [](const char* name) {
        // The quotation marks and the apostrophe are the typographic ones, written as escapes. The
        // comparison is exact, so plain ASCII marks would not match.
        return QStringLiteral("The application \u201C%1\u201D can\u2019t be opened.").arg(QLatin1String(name));
    };
    // The first three rows fail although each has a Name, which the message then uses. The fourth
    // has none, so the file name without its ending, "entry", takes its place. In the last row the
    // entry is fine and the launcher fails, and its own text is passed on unchanged.
    const std::vector<Case> cases{
        {"not an application", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n", {},
         cannot("Site")},
        {"malformed Exec", "[Desktop Entry]\nType=Application\nName=Bad\nExec=prog \"unterminated\n", {},
         cannot("Bad")},
        {"program not found", "[Desktop Entry]\nType=Application\nName=Gone\nExec=pierlane-no-such-program\n", {},
         cannot("Gone")},
        {"no valid entry", "[Desktop Entry]\nType=Application\n", {}, cannot("entry")},
        {"the start fails", "[Desktop Entry]\nType=Application\nName=Fails\nExec=/bin/true\n",
         QStringLiteral("Could not start /bin/true: denied"), QStringLiteral("Could not start /bin/true: denied")},
    };
    WindowServerWorkspace workspace(&server, environment());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for every row, so rows without a launcher error clear it and reach the
        // launcher, if at all, in its working state.
        launchFailure = c.launcherError;
        // All rows write to the same path while one workspace lives on, so each answer has to come
        // from the file's present content and not from an earlier row.
        const QString path = entry("entry.desktop", c.body);
        std::optional<std::optional<QString>> answer;
        workspace.openApplication(path, {}, [&](const std::optional<QString>& error) { answer = error; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, std::optional<QString>(c.expected));
        // A failed start must leave no pending application behind, or the next row would begin
        // with one listed.
        EXPECT_TRUE(workspace.runningApplications().isEmpty());
    }
    std::optional<std::optional<QString>> missing;
    workspace.openApplication(folder.filePath("nothing.desktop"), {},
                              [&](const std::optional<QString>& error) { missing = error; });
    ASSERT_TRUE(waitUntil([&] { return missing.has_value(); }));
    // For a file that does not exist only the presence of an error is required; its wording is
    // left open.
    EXPECT_TRUE(missing->has_value());
}

TEST_F(WindowServerWorkspaceTest, AnApplicationInstalledLaterIsRecognised)
{
    // A window that matches no entry still counts as a running application, just one without a
    // bundle URL.
    server.setWindows({workspaceWindow(1, 303, "Newcomer")});
    WindowServerWorkspace workspace(&server, environment());
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    EXPECT_FALSE(workspace.runningApplications().first()->bundleURL()) << "no entry yet";

    const QString path = entry("newcomer.desktop",
                               "[Desktop Entry]\nType=Application\nName=Newcomer\nExec=/bin/true\nStartupWMClass=Newcomer\n");
    // The new entry is noticed through the watched folder, some event loop turns after the write.
    // The list is fetched afresh on each try, because regrouping may replace what it holds.
    ASSERT_TRUE(waitUntil([&] {
        const auto applications = workspace.runningApplications();
        return applications.size() == 1 && applications.first()->bundleURL() == QUrl::fromLocalFile(path);
    }));
    EXPECT_EQ(workspace.runningApplications().first()->localizedName(), QStringLiteral("Newcomer"));
}

TEST_F(WindowServerWorkspaceTest, TheFirstGroupingTakesTheLaunchsEntries)
{
    // The launch's reading knows an application the folder does not hold
    // yet: the first grouping uses it, without a scan of its own, and a later
    // reading scans the folder anew.
    QTemporaryDir launchFolder;
    ASSERT_TRUE(launchFolder.isValid());
    QFile launched(launchFolder.filePath(QStringLiteral("editor.desktop")));
    ASSERT_TRUE(launched.open(QIODevice::WriteOnly));
    launched.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\nStartupWMClass=Editor\n");
    launched.close();
    // Both folders hold an editor.desktop with the same content, so the bundle URL is the one
    // thing that tells which reading was used.
    const QString path = entry("editor.desktop",
                               "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\nStartupWMClass=Editor\n");

    int scans = 0;
    int launchReads = 0;
    WindowServerWorkspace::Environment withLaunch = environment();
    // Keeps the fixture's own scan so that the counting version below can wrap it. The wrapper
    // holds a copy, which stays valid after the environment is moved into the workspace.
    const auto scanFolder = withLaunch.scanEntries;
    withLaunch.scanEntries = [&scans, scanFolder] {
        ++scans;
        return scanFolder();
    };
    // Supplies the entries read at launch from the other folder, and counts its calls to show that
    // it is used once.
    withLaunch.launchEntries = [&launchReads, only = launchFolder.path()] {
        ++launchReads;
        return DesktopEntryIndex::scan({only});
    };
    server.setWindows({workspaceWindow(1, 404, "Editor")});
    WindowServerWorkspace workspace(&server, std::move(withLaunch));
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    // The URL points into the launch folder, so the first grouping took the supplied entries.
    EXPECT_EQ(workspace.runningApplications().first()->bundleURL(), QUrl::fromLocalFile(launched.fileName()));
    EXPECT_EQ(launchReads, 1);
    EXPECT_EQ(scans, 0) << "the first grouping reads no folder of its own";

    // Reads the entries again directly, without waiting for a folder change, and now has to use
    // the scan.
    workspace.rescan();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(launchReads, 1) << "a later reading is a scan of its own";
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    // The application is still running, but its entry is now the one in the fixture's folder.
    EXPECT_EQ(workspace.runningApplications().first()->bundleURL(), QUrl::fromLocalFile(path));
}

TEST_F(WindowServerWorkspaceTest, TheLoginSessionsSleepNoticesPassThrough)
{
    MemorySessionState session;
    WindowServerWorkspace::Environment withSession = environment();
    // The workspace gets a plain pointer, so the session is declared first and is destroyed after
    // the workspace.
    withSession.session = &session;
    WindowServerWorkspace workspace(&server, withSession);
    QSignalSpy slept(&workspace, &Workspace::willSleep);
    QSignalSpy woke(&workspace, &Workspace::didWake);

    // True announces that the machine is about to sleep, false that it has woken; each maps to its
    // own signal.
    session.announceSleep(true);
    EXPECT_EQ(slept.size(), 1);
    EXPECT_EQ(woke.size(), 0) << "going to sleep is not waking";

    session.announceSleep(false);
    EXPECT_EQ(slept.size(), 1);
    EXPECT_EQ(woke.size(), 1);

    // A second waking without a sleep in between is still reported, so the workspace does not
    // filter by the previous state.
    session.announceSleep(false);
    EXPECT_EQ(woke.size(), 2) << "a repeated notice is passed on too";

    SessionConditions locked;
    locked.locked = true;
    // Locking the session changes its conditions but is not a sleep, so both counts must stay as
    // they are.
    session.set(locked);
    EXPECT_EQ(slept.size(), 1) << "another condition is no sleep notice";
    EXPECT_EQ(woke.size(), 2);
}

TEST_F(WindowServerWorkspaceTest, WithoutALoginSessionNoSleepIsHeard)
{
    MemorySessionState session;
    // The session exists but is not put into the environment, so the workspace has no link to it
    // and its notices go unheard.
    WindowServerWorkspace workspace(&server, environment());
    QSignalSpy slept(&workspace, &Workspace::willSleep);
    QSignalSpy woke(&workspace, &Workspace::didWake);

    session.announceSleep(true);
    session.announceSleep(false);
    EXPECT_EQ(slept.size(), 0);
    EXPECT_EQ(woke.size(), 0);
}

// The association files that name the file manager are read only when a
// running application's identifier is first asked for, once for all of them;
// grouping the windows at the start reads nothing.
TEST_F(WindowServerWorkspaceTest, TheFileManagerIsAskedForOnceWhenAnIdentifierIsFirstNeeded)
{
    entry("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\nStartupWMClass=Editor\n");
    entry("files.desktop", "[Desktop Entry]\nType=Application\nName=Files\nExec=/bin/true\nStartupWMClass=Files\n");
    // The file manager and another application both run from the start, so the test can ask for
    // the identifier of each kind.
    server.setWindows({workspaceWindow(1, 101, "Files"), workspaceWindow(2, 202, "Editor")});
    WindowServerWorkspace workspace(&server, environment());
    // Names come from the entries alone, so reading them does not trigger the lookup.
    ASSERT_EQ(names(workspace.runningApplications()), (QStringList{"Files", "Editor"}));
    EXPECT_EQ(fileManagerAsked, 0) << "the first grouping needs no identifier";

    const QList<WorkspaceApplicationPointer> running = workspace.runningApplications();
    // Even the editor's identifier needs the lookup, because the workspace must first know that
    // the editor is not the file manager.
    EXPECT_EQ(running.at(1)->bundleIdentifier(), QStringLiteral("editor.desktop"));
    EXPECT_EQ(running.at(0)->bundleIdentifier(), QStringLiteral("com.apple.finder"));
    EXPECT_EQ(running.at(0)->bundleIdentifier(), QStringLiteral("com.apple.finder"));
    // A further window makes the workspace group again. The kept answer has to survive this, so
    // the identifiers asked for in the loop below must not raise the count.
    server.setWindows({workspaceWindow(1, 101, "Files"), workspaceWindow(2, 202, "Editor"), workspaceWindow(3, 303, "Files")});
    for (const WorkspaceApplicationPointer& application : workspace.runningApplications())
        application->bundleIdentifier();
    // One lookup serves every request above, across both applications and both groupings.
    EXPECT_EQ(fileManagerAsked, 1);
}
