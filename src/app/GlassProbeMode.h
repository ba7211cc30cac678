#pragma once

// The two glass modes in a process of their own: the application object,
// the notification centre the surfaces hear and, for the diagnostics, the
// session's compositing backend.

#include <functional>
#include <memory>

namespace pierlane {

class WindowCompositing;

// "--glass-probe": the probe window until it closes or the process is asked
// to end.
int glassProbeMode(int argc, char* argv[]);
// "--glass-diagnostics": prints the findings line; 1 when nothing could be
// printed. `compositing` makes the session's compositing backend once the
// application object exists (none: the surface's in-memory one).
int glassDiagnosticsMode(int argc, char* argv[],
                         const std::function<std::unique_ptr<WindowCompositing>()>& compositing);

} // namespace pierlane
