#pragma once

// Running applications as the dock shows them, made from the window list:
// windows of one process belong together, and so do processes that turn out
// to be the same installed application (its desktop entry).

#include "platform/DesktopEntryIndex.h"
#include "platform/WindowServer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pierlane {

struct RunningApplication {
    // The installed application, when one matches.
    std::optional<DesktopEntry> entry;
    // The process of its first window that names a process of this machine.
    std::optional<qint64> pid;
    // The entry's Name, else the WM_CLASS class, else the first window's
    // title.
    QString name;
    // Its windows, in the order of the list they came from.
    QList<ServerWindow> windows;

    bool operator==(const RunningApplication&) const = default;
};

// The programs a process of this machine may be known by, best first: the
// file its /proc/<pid>/exe names, then the first argument of its command line.
// Empty when the process cannot be read.
using ProcessPrograms = std::function<QStringList(qint64 pid)>;
QStringList processPrograms(qint64 pid);

namespace AppGrouping {

// Groups `windows` (bottom to top) into applications, in the order each
// application's first window comes. Windows of one process form one
// application; a window's entry is found by its WM_CLASS (the entries'
// StartupWMClass, then the desktop-file id), else by the program of its
// process through `programs`; applications with the same entry are one.
// Windows without a process and without an entry go together when their
// WM_CLASS class is the same. A pid counts only for a window of `hostName`
// (or one that names no host): elsewhere it names another machine's process.
QList<RunningApplication> group(const QList<ServerWindow>& windows, const DesktopEntryIndex& index,
                                const ProcessPrograms& programs, const QString& hostName);

} // namespace AppGrouping

} // namespace pierlane
