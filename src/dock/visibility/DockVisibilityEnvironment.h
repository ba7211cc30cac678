#pragma once

// The system readers of the dock visibility controller. The controller does
// not read the pointer, Spaces or window state yet, so the only setting is
// whether it may observe the system at all; a test harness switches that off.

namespace pierlane {

struct DockVisibilityEnvironment {
    bool observesSystemEvents = true;
};

} // namespace pierlane
