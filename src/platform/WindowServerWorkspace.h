#pragma once

// The workspace of an X session, made from the window manager's window list:
// the windows are grouped into applications (by process, class and desktop
// entry), and the notices come from comparing one grouping with the next. An
// application launched here counts as running from its start, still
// launching until its first window shows.

#include "platform/AppGrouping.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/DesktopEntryScan.h"
#include "platform/SessionState.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QFileSystemWatcher;

namespace pierlane {

class WindowServerWorkspace : public Workspace {
    Q_OBJECT
public:
    // Starts a program detached from this process in `workingDirectory` (the
    // entry's folder or the user's home, as launchFolder() chose): its pid,
    // or nothing with the reason in `error`. `ended` runs on the main thread
    // when it ends.
    using Launcher = std::function<std::optional<qint64>(const QString& program, const QStringList& arguments,
                                                         const QString& workingDirectory,
                                                         std::function<void()> ended, QString* error)>;

    struct Environment {
        // The installed applications; rescanned by rescan().
        std::function<DesktopEntryIndex()> scanEntries;
        // The installed applications as the launch has read them already,
        // for the first grouping in place of scanEntries. None: scanEntries
        // reads them for it too.
        std::function<DesktopEntryIndex()> launchEntries;
        ProcessPrograms programs;
        QString hostName;
        Launcher launcher;
        // The desktop-file id of the default file manager, reported under the
        // Finder's identifier so that it is never offered to quit. Asked once,
        // the first time a running application's identifier is needed (the
        // answer reads the desktop's association files); none: no application
        // is the file manager.
        std::function<QString()> fileManagerId;
        // How long a launch without a window counts as launching.
        int launchDeadlineMs = 15000;
        // Folders whose changes (an application installed or removed) make
        // the workspace read the installed applications again.
        QStringList watchedFolders;
        // The login session whose notices around a sleep the workspace
        // passes on as its own; not owned. None: the workspace never hears
        // of a sleep.
        SessionState* session = nullptr;
    };

    // `server` is not owned and must outlive the workspace; it is opened
    // here when it is not open yet.
    WindowServerWorkspace(WindowServer* server, Environment environment, QObject* parent = nullptr);
    ~WindowServerWorkspace() override;

    // The environment of this machine: the scanned XDG entries, /proc, the
    // host name, launches through ChildProcess, the inode/directory default.
    // The login session is the caller's to add. `launchScan`, the launch's
    // own reading of the entries where it made one, serves the first
    // grouping.
    static Environment systemEnvironment(std::shared_ptr<const DesktopEntryScan> launchScan = nullptr);

    QList<WorkspaceApplicationPointer> runningApplications() const override;
    WorkspaceApplicationPointer frontmostApplication() const override;
    void openApplication(const QString& path, const WorkspaceOpenConfiguration& configuration,
                         OpenCompletion completion) override;

    // Reads the installed applications again.
    void rescan();
    // Regroups the windows now (normally on every change of the window list).
    void update();

    class Application;

private:
    // An application of this workspace's window server and host.
    std::shared_ptr<Application> newApplication() const;
    void launchEnded(const std::shared_ptr<Application>& application);

    QPointer<WindowServer> m_server;
    Environment m_environment;
    DesktopEntryIndex m_index;
    // The applications in the order they were first seen; launches that have
    // no window yet included.
    QList<std::shared_ptr<Application>> m_applications;
    std::shared_ptr<Application> m_frontmost;
    QFileSystemWatcher* m_folders = nullptr;
    QTimer m_rescan;
};

// The desktop-file id of the default application for a MIME type, as the
// association files decide (XdgDefaultApplications::applicationFor); empty
// when no installed application is named or associated.
QString defaultApplicationFor(const QString& mimeType);

} // namespace pierlane
