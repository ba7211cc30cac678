/*
 * Turns a connection into the one label a guide shows, where a running request hides the access
 * state and an absent state is worded before accessStateLabel() is asked.
 */
#include "permissions/PermissionGuideConnection.h"

namespace pierlane {

QString accessStateLabel(AccessState state)
{
    switch (state) {
    case AccessState::notRequested: return QStringLiteral("Not connected");
    case AccessState::allowed: return QStringLiteral("Allowed");
    case AccessState::denied: return QStringLiteral("Not allowed");
    case AccessState::restricted: return QStringLiteral("Restricted by the system");
    case AccessState::limited: return QStringLiteral("Write-only access");
    }
    // Reached only by a value that matches no case above.
    return {};
}

QString PermissionGuideConnection::label() const
{
    if (isRequesting)
        return QStringLiteral("Requesting…");
    if (!access)
        return QStringLiteral("Not checked");
    return accessStateLabel(*access);
}

} // namespace pierlane
