#include "dock/visibility/WindowAccess.h"

#include "permissions/OnboardingPermission.h"
#include "permissions/PermissionFocusSession.h"
#include "permissions/PermissionSettingsHandoff.h"

#include <QApplication>

namespace pierlane::WindowAccess {

bool request()
{
    PermissionFocusSession session(QApplication::activeWindow());
    const bool opened = PermissionSettingsHandoff::open(settingsDestination(OnboardingPermission::accessibility));
    session.finish();
    return opened;
}

} // namespace pierlane::WindowAccess
