#pragma once

// Where the login session names no session bus, this process has none: it
// never lets a D-Bus library start one for it. Left alone, libdbus (behind
// Qt's D-Bus module and accessibility bridge) answers a missing address by
// "autolaunch": its connection thread forks and runs dbus-launch while the
// process's other threads go on, and the child, which may only make
// async-signal-safe calls before it runs the program, lists its descriptors
// through malloc; a lock another thread held at the fork then keeps it
// waiting for good, and the parent's connection with it. GLib (behind
// libsecret) would start a bus of its own the same way.
//
// So, first thing in the process, before any thread runs and before anything
// speaks D-Bus, an address of a kind that no D-Bus library connects to is
// put in place of the missing one: each of them then sees no bus, which every
// user of the bus here treats as "no service". The per-user bus of systemd
// sessions ($XDG_RUNTIME_DIR/bus) counts as named: the libraries find it
// themselves and start nothing. Programs started for the user get the
// session's own setting back (HelperEnvironment::current()).

#include <QString>

namespace pierlane::SessionBusAddress {

// The name of the environment variable libdbus and GLib read.
inline constexpr char variable[] = "DBUS_SESSION_BUS_ADDRESS";
// The address put in place of a missing one: the "disabled" kind, which
// libdbus and GLib both refuse without trying anything, marked as ours.
inline constexpr char noBus[] = "disabled:owner=pierlane";

// Puts noBus in place where the session names no bus (the variable unset or
// empty, which libdbus reads as unset) and has no per-user bus socket.
// Sets the environment: call only while no other thread runs.
void keepFromAutolaunching();

// Whether `address` is the placeholder keepFromAutolaunching() sets.
bool isPlaceholder(const QString& address);

} // namespace pierlane::SessionBusAddress
