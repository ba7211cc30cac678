#pragma once

// Who listens on a local TCP port. A token meant for a program of our own
// user must never go to whatever another user left listening on the same
// loopback port, so the agent host connector asks this before it sends one.

#include <QtGlobal>

namespace pierlane {

class ListeningPorts {
public:
    virtual ~ListeningPorts() = default;

    // True when at least one TCP socket (IPv4 or IPv6) listens on `port` and
    // every socket listening on it belongs to the user this process runs as.
    // False when none listens, another user's does, or the system's socket
    // tables cannot be read.
    virtual bool heldByCurrentUser(quint16 port) = 0;
};

} // namespace pierlane
