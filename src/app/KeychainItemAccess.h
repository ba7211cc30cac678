#pragma once

// The access list a keychain item gets when the application adds it: one that
// trusts the running application alone. The caller passes the result as the
// item's access only when there is one; otherwise it adds the item without an
// explicit access list.

#include "platform/Keychain.h"

#include <QString>

#include <optional>

namespace pierlane::KeychainItemAccess {

// An access list named `name` trusting the running executable
// (QCoreApplication::applicationFilePath()); nothing when that executable
// cannot be identified. Never throws, never logs.
std::optional<KeychainAccess> trusted(const QString& name);

// The same for the executable at `applicationPath`: nothing when the path is
// empty or is not a readable file.
std::optional<KeychainAccess> trusted(const QString& name, const QString& applicationPath);

} // namespace pierlane::KeychainItemAccess
