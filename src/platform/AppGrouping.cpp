/*
 * Turns the window list into applications in two passes. The first gathers windows by local
 * process and looks up an entry for each gathering, by window class and then by program. The
 * second joins those with the same entry id, or without process and entry but with the same class,
 * and then names each result. Entries must be settled before the second pass, which compares them.
 */
#include "platform/AppGrouping.h"

#include <algorithm>

namespace pierlane::AppGrouping {

namespace {

std::optional<DesktopEntry> entryForClass(const ServerWindow& window, const DesktopEntryIndex& index)
{
    if (window.wmClass.isEmpty() && window.wmClassInstance.isEmpty())
        return std::nullopt;
    for (const QString& name : {window.wmClass, window.wmClassInstance}) {
        if (name.isEmpty())
            continue;
        // Both names are tried as StartupWMClass before any desktop-file id, so a declared class
        // wins over a matching file name.
        if (std::optional<DesktopEntry> entry = index.entryForStartupWMClass(name))
            return entry;
    }
    return index.entryForWindowClass(window.wmClassInstance, window.wmClass);
}

} // namespace

QList<RunningApplication> group(const QList<ServerWindow>& windows, const DesktopEntryIndex& index,
                                const ProcessPrograms& programs, const QString& hostName)
{
    // First by process: one application per local process, one per window
    // that names none.
    QList<RunningApplication> byProcess;
    for (const ServerWindow& window : windows) {
        std::optional<qint64> pid;
        if (window.pid && (window.clientMachine.isEmpty() || window.clientMachine == hostName))
            pid = window.pid;
        // Windows without a local pid skip the search and each start an application of their own
        // here.
        if (pid) {
            const auto same = std::find_if(byProcess.begin(), byProcess.end(),
                                           [&](const RunningApplication& app) { return app.pid == pid; });
            if (same != byProcess.end()) {
                same->windows.append(window);
                continue;
            }
        }
        RunningApplication app;
        app.pid = pid;
        app.windows.append(window);
        byProcess.append(app);
    }

    for (RunningApplication& app : byProcess) {
        for (const ServerWindow& window : app.windows) {
            if ((app.entry = entryForClass(window, index)))
                break;
        }
        // Reached only when no window's class gave an entry; an empty `programs` function skips
        // the step.
        if (!app.entry && app.pid && programs) {
            for (const QString& program : programs(*app.pid)) {
                if ((app.entry = index.entryForExecutable(program)))
                    break;
            }
        }
    }

    // Then by installed application, and class-only windows by class.
    QList<RunningApplication> result;
    for (const RunningApplication& app : byProcess) {
        const auto same = std::find_if(result.begin(), result.end(), [&](const RunningApplication& earlier) {
            if (app.entry)
                return earlier.entry && earlier.entry->id == app.entry->id;
            // A pidless application still has exactly one window here, so its first speaks for it.
            // Two such "XTerm" windows become one application; two with an empty class stay apart.
            return !app.pid && !earlier.pid && !earlier.entry && !app.windows.first().wmClass.isEmpty()
                && earlier.windows.first().wmClass == app.windows.first().wmClass;
        });
        if (same != result.end()) {
            same->windows.append(app.windows);
            // The first known pid stays: joining none, 40 and 41 gives 40.
            if (!same->pid)
                same->pid = app.pid;
        }
        else
            result.append(app);
    }

    for (RunningApplication& app : result) {
        if (app.entry && !app.entry->name.isEmpty()) {
            app.name = app.entry->name;
            continue;
        }
        for (const ServerWindow& window : app.windows) {
            if (!window.wmClass.isEmpty()) {
                app.name = window.wmClass;
                break;
            }
        }
        // Every application was made with a window, so first() has one to read.
        if (app.name.isEmpty())
            app.name = app.windows.first().title;
    }
    return result;
}

} // namespace pierlane::AppGrouping
