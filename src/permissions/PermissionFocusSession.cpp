/*
 * Keeps one process-wide count of open sessions, which the constructor raises and finish() lowers,
 * whether called directly or by the destructor.
 */
#include "permissions/PermissionFocusSession.h"

#include "platform/AppNotifications.h"

namespace pierlane {

namespace {
int openSessions = 0;
}

PermissionFocusSession::PermissionFocusSession(QWidget* window)
    : m_window(window)
{
    ++openSessions;
    AppNotifications::instance().post(NotificationName::permissionFocusBegan);
}

PermissionFocusSession::~PermissionFocusSession()
{
    finish();
}

void PermissionFocusSession::finish()
{
    // An explicit finish() followed by the destructor must lower the count once, not twice.
    if (m_finished)
        return;
    m_finished = true;
    --openSessions;
}

int PermissionFocusSession::requests()
{
    return openSessions;
}

} // namespace pierlane
