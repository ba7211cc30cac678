#include "permissions/PermissionSettingsHandoff.h"

namespace pierlane {

PermissionSettingsHandoff& PermissionSettingsHandoff::shared()
{
    static PermissionSettingsHandoff instance;
    return instance;
}

bool PermissionSettingsHandoff::open(const QString&)
{
    return false;
}

} // namespace pierlane
