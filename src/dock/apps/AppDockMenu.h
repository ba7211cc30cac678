#pragma once

// The menu of an application icon in the dock: open the application, list
// its windows, pin or unpin it, point to the desktop's startup applications
// and the file manager, forget a recent one, hide or show it, quit or force-quit it.
// Built afresh each time it is shown; its items act on what was read while
// building it.

#include "dock/model/RunningAppsService.h"
#include "dock/model/RunningDockApp.h"

#include <QMenu>
#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

class DockStore;
class FileReveal;

namespace AppDockMenu {

// Opens the window list of the given application.
using ShowWindows = std::function<void(const RunningDockApp&)>;

// What the menu reads and acts through besides the store and the service;
// absent members take the system's.
struct Environment {
    FileReveal* reveal = nullptr;                    // absent: the store's
    std::function<bool(const QString&)> fileExists;  // absent: the file system
};

// Follows the application's title when a quit request was not delivered.
inline const QString quitFailureSuffix = QStringLiteral(" could not quit. Check its windows for an unsaved-work prompt.");

// The whole menu of the application at `path`, titled `title`.
std::unique_ptr<QMenu> make(DockStore& store, RunningAppsService& running, const QString& path, const QString& title,
                            ShowWindows showWindows, const Environment& environment = {});

// Appends "Quit" and its alternate "Force Quit": only one of the two is
// visible at a time, "Force Quit" while Alt is held with the menu open.
// `perform` gets `normal` for "Quit" and `force` for "Force Quit".
void addQuitItems(QMenu& menu, std::function<void(AppQuitMode)> perform);

} // namespace AppDockMenu

} // namespace pierlane
