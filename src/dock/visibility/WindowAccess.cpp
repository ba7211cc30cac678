#include "dock/visibility/WindowAccess.h"

#include "permissions/PermissionFocusSession.h"
#include "permissions/PermissionSettingsHandoff.h"

#include <QApplication>

namespace pierlane::WindowAccess {

void request()
{
    PermissionFocusSession session(QApplication::activeWindow());
    PermissionSettingsHandoff::open(QStringLiteral("com.apple.preference.security?Privacy_Accessibility"));
    session.finish();
}

} // namespace pierlane::WindowAccess
