#pragma once

// logind's inhibitor locks (org.freedesktop.login1.Manager.Inhibit): the call
// that asks for one and the lock its answer carries. logind keeps a lock for
// as long as any copy of its descriptor is open, and drops it when the last
// one closes, also when the holder dies.

#include "foundation/FileDescriptor.h"

#include <QDBusMessage>
#include <QString>

namespace pierlane::LogindInhibitor {

// Asks for a lock on `what` ("sleep", "idle"), held by PierLane for `why`
// (shown where the system lists who holds what), in `mode` ("block" keeps
// the thing from happening, "delay" holds it off for a bounded while).
QDBusMessage call(const QString& what, const QString& why, const QString& mode);

// The lock of an answer to call(), as a descriptor of our own that outlives
// the answer; none when the answer is an error or carries no descriptor.
OwnedDescriptor lock(const QDBusMessage& answer);

} // namespace pierlane::LogindInhibitor
