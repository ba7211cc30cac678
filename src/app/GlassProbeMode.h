#pragma once

// The two glass modes in a process of their own: the application object,
// the notification centre the surfaces hear and, on an X display, the
// session's compositing backend.

namespace pierlane {

// "--glass-probe": the probe window until it closes or the process is asked
// to end.
int glassProbeMode(int argc, char* argv[]);
// "--glass-diagnostics": prints the findings line; 1 when nothing could be
// printed.
int glassDiagnosticsMode(int argc, char* argv[]);

} // namespace pierlane
