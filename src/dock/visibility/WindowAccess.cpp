#include "dock/visibility/WindowAccess.h"

#include "dock/model/OnboardingPermission.h"
#include "platform/PermissionFocusSession.h"
#include "platform/DesktopState.h"
#include "platform/PermissionSettingsHandoff.h"

#include <cstdlib>

namespace pierlane::WindowAccess {

bool framesMatch(const QRect& frame, const QRect& target)
{
    return std::abs(frame.x() - target.x()) < frameTolerance && std::abs(frame.y() - target.y()) < frameTolerance
        && std::abs(frame.width() - target.width()) < frameTolerance
        && std::abs(frame.height() - target.height()) < frameTolerance;
}

std::optional<bool> fullscreen(qint64 pid, const QRect& target, const DesktopState& desktop)
{
    // The window manager answers for every client: there is no trust to
    // ask for and no application to wait on. An empty list is an unreadable
    // one as far as the answer goes.
    for (const DesktopWindow& window : desktop.windows()) {
        if (window.pid == pid && framesMatch(window.frame, target))
            return window.fullscreen;
    }
    return std::nullopt;
}

bool request(PermissionSettingsHandoff& handoff, AppNotifications& notifications)
{
    PermissionFocusSession session(handoff, notifications, PermissionFocusSession::focusWindow());
    const bool opened = openPermissionSettings(OnboardingPermission::accessibility, handoff);
    session.finish();
    return opened;
}

} // namespace pierlane::WindowAccess
