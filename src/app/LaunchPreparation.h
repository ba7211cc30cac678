#pragma once

// Work the launch's first frame needs that waits on something other than the
// main thread, started on threads of their own while the main thread builds
// the shell:
// - the connection to the session bus (none at once where the session has
//   no bus), which the session backends and Qt's accessibility bridge ask
//   for before the dock maps; it needs no application object, so it starts
//   before the application object is made;
// - the desktop's default applications, which a new dock's shortcuts ask for
//   before it maps; files only, so they start before the application object
//   is made too;
// - the installed applications (every desktop entry), read once for both the
//   terminal's answer among the default applications and the workspace's
//   first grouping of the running applications: the default applications'
//   thread reads them for the terminal, and the workspace finds them read,
//   without a thread more than the launch starts already.
// The fonts are not among them: the main thread asks for them before a
// thread of their own could have them ready, and on a busy machine that
// thread took the processor from the main thread instead.
// The main thread's first user of each finds it ready or waits only for the
// rest. Nothing here changes what is built or shown.

#include "platform/DefaultApplications.h"
#include "platform/DesktopEntryScan.h"

#include <QThread>

#include <functional>
#include <memory>

namespace pierlane {

class LaunchPreparation {
public:
    // Where the readings come from; what is left out is this session's.
    struct Sources {
        // Reads the installed applications.
        DesktopEntryScan::Scanner scanEntries;
        // The default applications, already answering, over the installed
        // applications it is handed to read.
        std::function<std::unique_ptr<DefaultApplications>(std::function<DesktopEntryIndex()> installed)>
            defaultApplications;
    };

    // Starts connecting to the session bus and reading the files; call
    // before the application object is made.
    explicit LaunchPreparation(Sources sources = {});
    // Waits for what was started to end (each ends on its own once done).
    ~LaunchPreparation();
    LaunchPreparation(const LaunchPreparation&) = delete;
    LaunchPreparation& operator=(const LaunchPreparation&) = delete;

    // The default applications being answered since the construction, for
    // the session's backends; nothing after the first call.
    std::unique_ptr<DefaultApplications> takeDefaultApplications();
    // The installed applications, read by the default applications' thread
    // for the terminal's answer, for the session's workspace.
    std::shared_ptr<const DesktopEntryScan> installedApplications() const { return m_installed; }

private:
    std::unique_ptr<QThread> m_sessionBus;
    std::shared_ptr<const DesktopEntryScan> m_installed;
    std::unique_ptr<DefaultApplications> m_defaultApplications;
};

} // namespace pierlane
