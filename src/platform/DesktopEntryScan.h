#pragma once

// One reading of the installed applications, shared by everything that needs
// them while the launch runs: the default terminal's lookup and the
// workspace's first grouping of the running applications both read every
// desktop entry, and both answer before the dock first shows. The first
// reader scans, on its own thread (the terminal's lookup runs on the default
// applications' thread from the launch's first moment); a reader that comes
// while the scan runs waits for it. Later readings (an application
// installed) scan anew.

#include "platform/DesktopEntryIndex.h"

#include <functional>
#include <mutex>

namespace pierlane {

class DesktopEntryScan {
public:
    using Scanner = std::function<DesktopEntryIndex()>;

    // `scanner` none: the applications folders of this session, for its
    // locale.
    explicit DesktopEntryScan(Scanner scanner = nullptr);
    DesktopEntryScan(const DesktopEntryScan&) = delete;
    DesktopEntryScan& operator=(const DesktopEntryScan&) = delete;

    // The index, scanned by the first call; from any thread.
    const DesktopEntryIndex& index() const;

private:
    Scanner m_scanner;
    mutable std::once_flag m_scanned;
    mutable DesktopEntryIndex m_index;
};

} // namespace pierlane
