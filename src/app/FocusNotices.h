#pragma once

// The focus timer's end notice on this desktop. A notice is a message to the
// desktop's notification service (org.freedesktop.Notifications) on the
// session bus, sent by this process when it is due; it needs no registration
// with the system, so it works the same whichever folder the program runs
// from (installed under a prefix, a build tree, an unpacked archive). What
// decides whether the timer may post notices is therefore the session bus:
// a copy that reaches one schedules them (and, with no service owning the
// name there, says that notices are off); a copy with no session bus at all
// leaves them alone and says nothing.

#include <QString>

class QObject;

namespace pierlane {

class FocusService;
class FreedesktopUserNotifications;

// Gives `focus` the notifications of the bus at `busAddress` (empty: the
// session bus of the environment), owned by `owner`; answers them.
FreedesktopUserNotifications* installFocusNotices(FocusService& focus, QObject* owner, const QString& busAddress = {});

} // namespace pierlane
