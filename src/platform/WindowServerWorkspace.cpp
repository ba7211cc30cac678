/*
 * Builds the list of running applications from the window server's windows and reports what
 * changes in it. A change notice runs update(), which groups the windows with the help of the
 * desktop entry index, matches the groups to the applications already known, brings the list up to
 * date and then emits the signals. openApplication() adds a launching application to the same
 * list; it leaves that state when its first window appears, its process ends or its deadline
 * passes. Applications are shared with callers and may outlive their place in the list.
 */
#include "platform/WindowServerWorkspace.h"

#include "foundation/StandardizedPath.h"
#include "platform/ApplicationName.h"
#include "platform/ChildProcess.h"
#include "platform/LaunchFolder.h"
#include "platform/Processes.h"
#include "platform/linux/XdgDefaultApplications.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <csignal>

namespace pierlane {

namespace {

// Reported for the desktop's default file manager in place of its own entry id; see
// bundleIdentifier().
const QString finderIdentifier = QStringLiteral("com.apple.finder");

QString cannotOpen(const QString& path)
{
    return QStringLiteral("The application \u201C%1\u201D can\u2019t be opened.").arg(ApplicationName::of(path));
}

// Runs `work` in the next turn of the main event loop.
void later(std::function<void()> work)
{
    // Queued even when the caller is already on the main thread, so `work` does not run inside the
    // caller; from another thread this is the way back to the main one.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace

class WindowServerWorkspace::Application : public WorkspaceApplication {
public:
    // Callers may keep an application longer than the server lives; the pointer then turns null
    // and requests answer false.
    QPointer<WindowServer> server;
    QString hostName;
    std::function<QString()> fileManagerId;
    std::optional<DesktopEntry> entry;
    // 0 while the process is not known.
    qint32 pid = 0;
    // Together with `pid` it names one process for good: an id is reused after its process ends, a
    // start time tells the two apart.
    std::optional<qint64> startTime;
    QString name;
    QList<ServerWindow> windows; // bottom to top
    bool terminated = false;
    bool launching = false; // started here, no window yet
    // Runs only while `launching`; resetting it cancels the time-out.
    std::unique_ptr<QTimer> deadline;

    qint32 processIdentifier() const override { return pid; }
    std::optional<QUrl> bundleURL() const override
    {
        if (!entry)
            return std::nullopt;
        // The desktop entry's file takes the place of a bundle, so this path can be given back to
        // openApplication().
        return QUrl::fromLocalFile(entry->filePath);
    }
    // The entry's id, except for the default file manager. The first call that gets as far as
    // fileManagerId() may have to wait for its answer, which is then kept; an empty answer leaves
    // every id as it is.
    std::optional<QString> bundleIdentifier() const override
    {
        if (!entry)
            return std::nullopt;
        if (fileManagerId) {
            const QString manager = fileManagerId();
            if (!manager.isEmpty() && entry->id == manager)
                return finderIdentifier;
        }
        return entry->id;
    }
    bool isTerminated() const override { return terminated; }
    bool isHidden() const override
    {
        // std::all_of answers true for an empty list, which would make an application that is
        // still launching count as hidden.
        if (windows.isEmpty())
            return false;
        return std::all_of(windows.begin(), windows.end(), [](const ServerWindow& window) { return window.minimized; });
    }
    // Hiding minimises every window: X has no per-application hiding.
    bool hide() override
    {
        // A window already minimised counts as done and is not asked again.
        return forEachWindow([this](const ServerWindow& window) { return window.minimized || server->minimize(window.id); });
    }
    // Restores the minimised windows, bottom to top, so the top one ends in
    // front as it was.
    bool unhide() override
    {
        return forEachWindow([this](const ServerWindow& window) { return !window.minimized || server->activate(window.id); });
    }
    // Asks every window to close, as its close button would.
    bool terminate() override
    {
        return forEachWindow([this](const ServerWindow& window) { return server->close(window.id); });
    }
    // Kills the process, but only a process of this machine that is still the
    // one first seen under this id.
    bool forceTerminate() override
    {
        // Without a start time there is no telling whether the id still belongs to the same
        // process, so nothing is killed.
        if (pid <= 0 || !startTime || terminated)
            return false;
        // The id is one of the window's client machine: 4242 on another host may be an unrelated
        // process here. One window of another host is enough to refuse. An application still
        // without windows was started here and passes.
        for (const ServerWindow& window : windows) {
            if (window.clientMachine != hostName)
                return false;
        }
        return Processes::signalProcess(pid, *startTime, SIGKILL);
    }
    QString localizedName() const override { return name; }
    bool isRegular() const override
    {
        return !windows.isEmpty() || (entry && DesktopEntryIndex::isRegularApplication(*entry));
    }
    bool isFinishedLaunching() const override { return !launching; }
    bool activate() override
    {
        if (!server || windows.isEmpty())
            return false;
        // The topmost window that is not minimised, else the topmost one.
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (!it->minimized)
                return server->activate(it->id);
        }
        return server->activate(windows.last().id);
    }

private:
    // Sends `request` for each window and answers whether all were accepted; false when there is
    // no window or no server.
    bool forEachWindow(const std::function<bool(const ServerWindow&)>& request)
    {
        if (!server || windows.isEmpty())
            return false;
        // A request may bring the server's change notice at once, and with
        // it a new window list for this application: walk a copy.
        const QList<ServerWindow> asked = windows;
        bool delivered = true;
        // The request stands before `&&` so that it is still sent after an earlier window refused;
        // the other way round, the first refusal would leave the remaining windows unasked.
        for (const ServerWindow& window : asked)
            delivered = request(window) && delivered;
        return delivered;
    }
};

WindowServerWorkspace::WindowServerWorkspace(WindowServer* server, Environment environment, QObject* parent)
    : Workspace(parent)
    , m_server(server)
    , m_environment(std::move(environment))
{
    // The reading made for the launch is preferred to a new scan; without either function the
    // index stays as constructed.
    if (m_environment.launchEntries)
        m_index = m_environment.launchEntries();
    else if (m_environment.scanEntries)
        m_index = m_environment.scanEntries();
    // Only the first grouping is the launch's: a later reading is a new one.
    m_environment.launchEntries = nullptr;
    if (!m_environment.programs)
        m_environment.programs = [](qint64) { return QStringList(); };
    // Every application shares one answer, asked for when first needed.
    if (m_environment.fileManagerId) {
        // The cached answer sits behind a shared pointer because newApplication() copies this
        // function into each application: the copies then share one answer instead of asking once
        // each.
        m_environment.fileManagerId = [ask = std::move(m_environment.fileManagerId),
                                       answer = std::make_shared<std::optional<QString>>()] {
            if (!*answer)
                *answer = ask();
            return **answer;
        };
    }
    if (m_server) {
        if (!m_server->isOpen())
            m_server->open();
        connect(m_server, &WindowServer::changed, this, &WindowServerWorkspace::update);
    }
    // Installing or removing an application changes its folder; a burst of
    // changes is read once.
    m_rescan.setSingleShot(true);
    // Each folder change starts the timer anew, so the scan waits for 500 ms of quiet: changes at
    // 0, 200 and 400 ms give one scan at about 900 ms.
    m_rescan.setInterval(500);
    connect(&m_rescan, &QTimer::timeout, this, &WindowServerWorkspace::rescan);
    QStringList folders;
    for (const QString& folder : std::as_const(m_environment.watchedFolders)) {
        // Only folders that exist now are watched; one created later is not noticed until a new
        // workspace is made.
        if (QFileInfo(folder).isDir())
            folders.append(folder);
    }
    if (!folders.isEmpty()) {
        m_folders = new QFileSystemWatcher(folders, this);
        connect(m_folders, &QFileSystemWatcher::directoryChanged, &m_rescan, qOverload<>(&QTimer::start));
    }
    if (m_environment.session) {
        connect(m_environment.session, &SessionState::willSleep, this, &Workspace::willSleep);
        connect(m_environment.session, &SessionState::didWake, this, &Workspace::didWake);
    }
    // The applications that run already are the starting point, not news.
    const QSignalBlocker quiet(this);
    // Runs after the index, the program lookup and the file manager function are ready, since
    // grouping and newApplication() use them.
    update();
}

WindowServerWorkspace::~WindowServerWorkspace() = default;

void WindowServerWorkspace::rescan()
{
    if (m_environment.scanEntries)
        m_index = m_environment.scanEntries();
    // The windows are the same but may group differently with the new index, for example when an
    // entry for a running program has just been installed.
    update();
}

QList<WorkspaceApplicationPointer> WindowServerWorkspace::runningApplications() const
{
    QList<WorkspaceApplicationPointer> result;
    result.reserve(m_applications.size());
    for (const auto& application : m_applications)
        result.append(application);
    return result;
}

WorkspaceApplicationPointer WindowServerWorkspace::frontmostApplication() const { return m_frontmost; }

// Brings the application list in line with the server's windows. All state is changed first and
// the signals come last, so a slot that reads runningApplications() or frontmostApplication() sees
// the finished result.
void WindowServerWorkspace::update()
{
    // With the server closed the list stays as it was; its applications are not reported as ended.
    if (!m_server || !m_server->isOpen())
        return;
    const QList<RunningApplication> groups =
        AppGrouping::group(m_server->windows(), m_index, m_environment.programs, m_environment.hostName);

    QList<std::shared_ptr<Application>> launched;
    QList<std::shared_ptr<Application>> hiddenChanged;
    // Applications already paired with a group in this pass. One application can take only one
    // group, so two groups with the same entry stay two applications.
    QList<std::shared_ptr<Application>> matched;
    for (const RunningApplication& group : groups) {
        const std::optional<qint32> pid = group.pid ? std::optional<qint32>(qint32(*group.pid)) : std::nullopt;
        const QString entryPath = group.entry ? group.entry->filePath : QString();
        // The same application as before: its process, else its entry, else
        // (neither known) its window class.
        std::shared_ptr<Application> found;
        for (const auto& application : std::as_const(m_applications)) {
            if (matched.contains(application))
                continue;
            const bool samePID = pid && application->pid == *pid;
            // The entry alone decides only when a process is unknown or the application is still
            // launching. If process 100 was started and the window comes from its child 120, the
            // launching application is matched and takes over 120. Once it has finished launching,
            // a window of process 130 with the same entry makes a second application.
            const bool sameEntry = !entryPath.isEmpty() && application->entry
                && application->entry->filePath == entryPath && (!pid || application->pid <= 0 || application->launching);
            // The weakest match, used only when both sides lack a process and an entry. Both
            // window lists are checked first because first() needs a non-empty list.
            const bool sameClass = !pid && entryPath.isEmpty() && !application->entry && application->pid <= 0
                && !application->windows.isEmpty() && !group.windows.isEmpty()
                && application->windows.first().wmClass == group.windows.first().wmClass;
            if (samePID || sameEntry || sameClass) {
                found = application;
                break;
            }
        }
        if (!found) {
            found = newApplication();
            m_applications.append(found);
            launched.append(found);
        } else if (found->launching) {
            // Its first windows have come: the launch announced by openApplication() is complete,
            // and it is now reported as launched, like an application seen for the first time.
            found->launching = false;
            found->deadline.reset();
            launched.append(found);
        }
        matched.append(found);
        // Read before the window list is replaced below, as isHidden() is worked out from that
        // list.
        const bool wasHidden = found->isHidden();
        // The id and the start time change together; an old start time beside a new id would make
        // forceTerminate() check the wrong process. A start time that could not be read earlier is
        // tried again.
        if (pid && found->pid != *pid) {
            found->pid = *pid;
            found->startTime = Processes::startTime(*pid);
        } else if (pid && !found->startTime) {
            found->startTime = Processes::startTime(*pid);
        }
        // A group without an entry does not erase one that was known before.
        if (group.entry)
            found->entry = group.entry;
        found->name = group.name;
        found->windows = group.windows;
        // A newly launched application is reported by its launch alone, even if its windows start
        // out minimised.
        if (!launched.contains(found) && wasHidden != found->isHidden())
            hiddenChanged.append(found);
    }

    QList<std::shared_ptr<Application>> ended;
    for (auto it = m_applications.begin(); it != m_applications.end();) {
        // A launching application has no windows to match yet, so their absence does not mean that
        // it ended; launchEnded() or its deadline removes it.
        if (matched.contains(*it) || (*it)->launching) {
            ++it;
            continue;
        }
        (*it)->terminated = true;
        ended.append(*it);
        it = m_applications.erase(it);
    }

    std::shared_ptr<Application> front;
    if (const std::optional<quint32> active = m_server->activeWindow()) {
        for (const auto& application : std::as_const(m_applications)) {
            for (const ServerWindow& window : application->windows) {
                if (window.id == *active)
                    front = application;
            }
        }
    }
    // Losing the front application sends no signal but clears m_frontmost, so going from A to no
    // application and back to A reports A as activated again.
    const bool activated = front && front != m_frontmost;
    m_frontmost = front;

    // The loops walk local lists of shared pointers: a slot may cause another update() without
    // disturbing them, and an ended application stays alive while it is reported.
    for (const auto& application : ended)
        emit didTerminateApplication(application);
    for (const auto& application : launched)
        emit didLaunchApplication(application);
    for (const auto& application : hiddenChanged) {
        if (application->isHidden())
            emit didHideApplication(application);
        else
            emit didUnhideApplication(application);
    }
    if (activated)
        emit didActivateApplication(front);
}

// Reuses a listed application unless a new instance is asked for, else starts the entry's program.
// Success and failure both reach `completion` in a later turn of the event loop, not before this
// call returns.
void WindowServerWorkspace::openApplication(const QString& path, const WorkspaceOpenConfiguration& configuration,
                                            OpenCompletion completion)
{
    const QString key = standardizedPath(path);
    if (!configuration.createsNewApplicationInstance) {
        // Launching applications are in the list too, so a second request for one that has no
        // window yet starts nothing and still reports success.
        for (const auto& application : std::as_const(m_applications)) {
            if (!application->entry || standardizedPath(application->entry->filePath) != key)
                continue;
            if (!application->windows.isEmpty() && configuration.activates)
                application->activate();
            later([completion] { completion(std::nullopt); });
            return;
        }
    }
    auto fail = [completion](const QString& reason) { later([completion, reason] { completion(reason); }); };

    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    if (!entry || entry->type != QLatin1String("Application"))
        return fail(cannotOpen(path));
    std::optional<QStringList> arguments = expandExec(*entry);
    if (!arguments || arguments->isEmpty())
        return fail(cannotOpen(path));
    // Prepended in reverse order: an entry running `htop -d 5` becomes the terminal's path, then
    // -e, htop, -d, 5. The program taken off the front below is then the terminal.
    if (entry->terminal) {
        const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        if (terminal.isEmpty())
            return fail(cannotOpen(path));
        arguments->prepend(QStringLiteral("-e"));
        arguments->prepend(terminal);
    }
    QString program = arguments->takeFirst();
    // A bare name is searched for in PATH and becomes empty when not found; a name with a slash is
    // passed on as it stands.
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !m_environment.launcher)
        return fail(cannotOpen(path));

    // Made before the start so that the end callback can refer to it. It joins the list only once
    // the program has started, so a failed start leaves nothing to undo.
    std::shared_ptr<Application> application = newApplication();
    application->entry = entry;
    application->name = entry->name;
    application->launching = true;

    // The program may end after the workspace is gone or the application was dropped; neither is
    // kept alive by the callback.
    QPointer<WindowServerWorkspace> self = this;
    std::weak_ptr<Application> weak = application;
    QString error;
    // The callback must come in a later turn of the event loop, as the launcher of
    // systemEnvironment() sees to. Called during the start, it would find the application not yet
    // listed, and launchEnded() would ignore it.
    const std::optional<qint64> pid = m_environment.launcher(
        program, *arguments, launchFolder(entry->workingDirectory),
        [self, weak] {
            if (self) {
                if (std::shared_ptr<Application> launchedApp = weak.lock())
                    self->launchEnded(launchedApp);
            }
        },
        &error);
    if (!pid)
        return fail(error.isEmpty() ? cannotOpen(path) : error);

    application->pid = qint32(*pid);
    application->startTime = Processes::startTime(*pid);
    // A program that never shows a window (it handed the work to another
    // process, or it is a background tool) stops counting as launching.
    application->deadline = std::make_unique<QTimer>();
    application->deadline->setSingleShot(true);
    // The handler holds a weak pointer because the application owns this timer: a shared one would
    // form a cycle and keep both alive.
    connect(application->deadline.get(), &QTimer::timeout, this, [this, weak] {
        std::shared_ptr<Application> pending = weak.lock();
        if (!pending || !pending->launching)
            return;
        pending->launching = false;
        m_applications.removeAll(pending);
        emit didTerminateApplication(nullptr);
    });
    application->deadline->start(m_environment.launchDeadlineMs);
    m_applications.append(application);
    emit willLaunchApplication(application);
    later([completion] { completion(std::nullopt); });
}

// An application with the links to its surroundings set, but no process, entry or windows; the
// caller fills those in and adds it to the list.
std::shared_ptr<WindowServerWorkspace::Application> WindowServerWorkspace::newApplication() const
{
    auto application = std::make_shared<Application>();
    application->server = m_server;
    application->hostName = m_environment.hostName;
    application->fileManagerId = m_environment.fileManagerId;
    return application;
}

// Called when a program started by openApplication() ends. If its first window came before that,
// `launching` is already false and update() reports the end once the windows are gone, so the end
// is not announced twice.
void WindowServerWorkspace::launchEnded(const std::shared_ptr<Application>& application)
{
    // A launched program that ends before its first window is gone; one that
    // showed windows leaves with them.
    if (!application->launching || !m_applications.contains(application))
        return;
    application->launching = false;
    application->terminated = true;
    application->deadline.reset();
    m_applications.removeAll(application);
    emit didTerminateApplication(application);
}

namespace {

// Programs started for the user, kept until they end so that they are
// reaped. The launcher of the workspace's environment owns them; a child
// that ends after its launcher is gone is no longer looked after.
class LaunchedChildren {
public:
    // Starts the program and keeps its handle until it ends; `ended` then runs on the main thread.
    // `self` is the shared pointer to this object, from which the handler gets its weak one. None
    // when the start fails, and `ended` is then not called.
    std::optional<qint64> launchDetached(const std::shared_ptr<LaunchedChildren>& self, const QString& program,
                                         const QStringList& arguments, const QString& workingDirectory,
                                         std::function<void()> ended, QString* error)
    {
        ChildProcess::Options options;
        options.workingDirectory = workingDirectory;
        options.discardOutput = true;
        std::shared_ptr<ChildProcess> child = ChildProcess::start(program, arguments, options, error);
        if (!child)
            return std::nullopt;
        {
            QMutexLocker lock(&m_mutex);
            m_children.append(child);
        }
        // Serves only as a key to find the child again and is not dereferenced.
        ChildProcess* raw = child.get();
        // A shared pointer here would form a cycle: this object keeps the child, the child its
        // handler, and the handler this object.
        const std::weak_ptr<LaunchedChildren> owner = self;
        child->setTerminationHandler([owner, raw, ended = std::move(ended)] {
            // On the follower thread: the handle is released on the main thread,
            // which joins the follower once this handler has returned.
            later([owner, raw, ended] {
                // Declared outside the condition so that the handle lives until `ended` has run
                // and is released at the end of this main-thread call.
                std::shared_ptr<ChildProcess> done;
                if (const std::shared_ptr<LaunchedChildren> children = owner.lock())
                    done = children->take(raw);
                if (ended)
                    ended();
            });
        });
        return child->pid();
    }

private:
    // The handle of an ended child, no longer kept here.
    std::shared_ptr<ChildProcess> take(ChildProcess* raw)
    {
        // Copied out before the entry is removed, so the list does not drop the last reference
        // under the lock. When `raw` is not found, `done` stays null and nothing is removed, as no
        // null child is ever added.
        std::shared_ptr<ChildProcess> done;
        QMutexLocker lock(&m_mutex);
        for (const auto& child : std::as_const(m_children)) {
            if (child.get() == raw)
                done = child;
        }
        m_children.removeAll(done);
        return done;
    }

    QMutex m_mutex;
    QList<std::shared_ptr<ChildProcess>> m_children;
};

} // namespace

// The id of the desktop entry that opens `mimeType` by default; empty when there is none.
QString defaultApplicationFor(const QString& mimeType)
{
    const std::optional<DesktopEntry> entry = XdgDefaultApplications().applicationFor(mimeType);
    return entry ? entry->id : QString();
}

WindowServerWorkspace::Environment WindowServerWorkspace::systemEnvironment(
    std::shared_ptr<const DesktopEntryScan> launchScan)
{
    Environment environment;
    environment.scanEntries = [] { return DesktopEntryIndex::scan(); };
    if (launchScan)
        environment.launchEntries = [launchScan] { return launchScan->index(); };
    environment.programs = processPrograms;
    environment.hostName = QSysInfo::machineHostName();
    // The launcher function below holds the shared pointer, so the children are kept as long as
    // some copy of that function exists.
    auto launched = std::make_shared<LaunchedChildren>();
    environment.launcher = [launched](const QString& program, const QStringList& arguments,
                                      const QString& workingDirectory, std::function<void()> ended, QString* error) {
        return launched->launchDetached(launched, program, arguments, workingDirectory, std::move(ended), error);
    };
    // The association files are read on a thread of their own from here:
    // the dock's first frame does not wait for them, and the first running
    // application whose identifier is asked for usually finds them read.
    std::shared_future<QString> fileManager =
        std::async(std::launch::async, [] { return defaultApplicationFor(QStringLiteral("inode/directory")); }).share();
    // Waits here if the reading has not finished. A shared future is needed because std::function
    // copies its callable and get() may be called more than once; dropping its last copy also
    // waits for the thread.
    environment.fileManagerId = [fileManager] { return fileManager.get(); };
    environment.watchedFolders = DesktopEntryIndex::applicationFolders();
    return environment;
}

} // namespace pierlane
