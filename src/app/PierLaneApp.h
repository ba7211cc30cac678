#pragma once

// The process entry: one executable is the desktop application, the helper
// children it starts from itself, and a set of developer tools. Which of these
// this process is gets decided from the argument list alone, before any window,
// service or store exists.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace pierlane {

enum class LaunchMode {
    renderScriptReader,
    clipboardHelper,
    stressDock,
    stressSettings,
    stressNotch,
    previewNativeTools,
    renderNativeTools,
    dockWatchdog,
    renderCurrentDock,
    connectGitHubCli,
    captureDock,
    glassDiagnostics,
    glassProbe,
    diagnostics,
    permissionDiagnostics,
    exportWidgets,
    mediaHelper,
    normalLaunch,
};

// The mode that matched and the values it takes. `location` is the file or
// folder value (path kept as given, relative paths made absolute against the
// working directory); `token` and `pid` are the watchdog's extra values.
struct LaunchRequest {
    LaunchMode mode = LaunchMode::normalLaunch;
    QUrl location;
    QString token;
    qint32 pid = 0;

    bool operator==(const LaunchRequest&) const = default;
};

namespace PierLaneApp {

// Runs the checks in order over the argument list (element 0 is the
// executable path) and answers the first that matches. Pure: starts nothing.
LaunchRequest dispatch(const QStringList& arguments);

// Dispatches and runs the chosen mode; answers the process exit status.
int run(int argc, char* argv[]);

} // namespace PierLaneApp

} // namespace pierlane
