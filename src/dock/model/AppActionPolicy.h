#pragma once

// Whether Quit may be offered for, or sent to, a running application.

#include <QString>

#include <optional>

namespace pierlane::AppActionPolicy {

// False for a process identifier that is not positive and for the dock's own
// process (`ownPID`), which never offers to quit itself; false for the Finder
// (bundle identifier exactly "com.apple.finder", compared case-sensitively);
// true otherwise, also when the bundle identifier is unknown.
bool canQuit(const std::optional<QString>& bundleIdentifier, qint32 pid, qint32 ownPID);

} // namespace pierlane::AppActionPolicy
