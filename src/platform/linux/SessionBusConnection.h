#pragma once

// Opens the process's shared connection to the session bus, waiting until it
// is made. The launch runs it on a thread of its own while the main thread
// builds the shell; the first user of the bus on the main thread then finds
// the connection made, or waits only for the rest of it. Where the session
// has no bus, the answer comes at once: nothing starts one
// (SessionBusAddress).

namespace pierlane {

// Whether the session bus answered.
bool connectSessionBus();

} // namespace pierlane
