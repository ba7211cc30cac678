#pragma once

// Opens the process's shared connection to the session bus, waiting until it
// is made. Where the session names no bus address this is the D-Bus
// autolaunch: dbus-launch starts a bus daemon, which takes tens of
// milliseconds. The launch runs it on a thread of its own while the main
// thread builds the shell; the first user of the bus on the main thread then
// finds the connection made, or waits only for the rest of it.

namespace pierlane {

// Whether the session bus answered.
bool connectSessionBus();

} // namespace pierlane
