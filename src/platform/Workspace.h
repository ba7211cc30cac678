#pragma once

// The applications of this desktop session as the dock sees them: which run,
// which one is in front, the notices when one launches, comes to the front,
// hides or ends, and opening one from its desktop entry. An application's
// "bundle" is its desktop entry: its URL is the file URL of the .desktop
// file and its identifier the desktop-file id. Main thread only.

#include "platform/AppActionApplication.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// One running application of the workspace.
class WorkspaceApplication : public AppActionApplication {
public:
    // The name to show: the entry's localized Name, else the window class.
    virtual QString localizedName() const = 0;
    // An application the user works with (it has windows of its own or was
    // started from a visible entry), as opposed to a background helper.
    virtual bool isRegular() const = 0;
    // It has shown its first window (or never will, having ended).
    virtual bool isFinishedLaunching() const = 0;
    // Brings the application's front window forward (restoring a minimised
    // one); true when the request was delivered.
    virtual bool activate() = 0;
};

using WorkspaceApplicationPointer = std::shared_ptr<WorkspaceApplication>;

struct WorkspaceOpenConfiguration {
    bool activates = true;
    bool createsNewApplicationInstance = false;
    bool allowsRunningApplicationSubstitution = false;
};

class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The running applications, in the order the workspace keeps them.
    virtual QList<WorkspaceApplicationPointer> runningApplications() const = 0;
    // The application in front, when there is one.
    virtual WorkspaceApplicationPointer frontmostApplication() const = 0;

    // Opens the application whose desktop entry is at `path`: brings a
    // running instance forward (unless a new instance is asked for), else
    // starts it from the entry. `completion` runs once on the main thread,
    // with the reason when the open failed.
    using OpenCompletion = std::function<void(const std::optional<QString>& error)>;
    virtual void openApplication(const QString& path, const WorkspaceOpenConfiguration& configuration,
                                 OpenCompletion completion) = 0;

signals:
    // `application` is about to launch (a launch this workspace started).
    void willLaunchApplication(const pierlane::WorkspaceApplicationPointer& application);
    void didLaunchApplication(const pierlane::WorkspaceApplicationPointer& application);
    void didActivateApplication(const pierlane::WorkspaceApplicationPointer& application);
    // Without an application when the workspace cannot say which one ended.
    void didTerminateApplication(const pierlane::WorkspaceApplicationPointer& application);
    void didHideApplication(const pierlane::WorkspaceApplicationPointer& application);
    void didUnhideApplication(const pierlane::WorkspaceApplicationPointer& application);
    // The machine is about to sleep.
    void willSleep();
    void didWake();
};

} // namespace pierlane
