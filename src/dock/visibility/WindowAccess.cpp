#include "dock/visibility/WindowAccess.h"

#include "dock/model/OnboardingPermission.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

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
