#pragma once

// One reading of the installed applications, begun on a thread of its own
// the moment it is made and shared by everything that needs them while the
// launch runs: the workspace's first grouping of the running applications
// and the default terminal's lookup both read every desktop entry, and both
// answer before the dock first shows. Each reader waits only for what is left
// of the scan; later readings (an application installed) scan anew.

#include "platform/DesktopEntryIndex.h"

#include <functional>
#include <future>

namespace pierlane {

class DesktopEntryScan {
public:
    using Scanner = std::function<DesktopEntryIndex()>;

    // Starts `scanner` (none: the applications folders of this session, for
    // its locale) on a thread of its own.
    explicit DesktopEntryScan(Scanner scanner = nullptr);
    // Waits for the scan to end.
    ~DesktopEntryScan();
    DesktopEntryScan(const DesktopEntryScan&) = delete;
    DesktopEntryScan& operator=(const DesktopEntryScan&) = delete;

    // The scan's index, once it has ended; from any thread.
    const DesktopEntryIndex& index() const;

private:
    std::shared_future<DesktopEntryIndex> m_index;
};

} // namespace pierlane
