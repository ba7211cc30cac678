/*
 * Creates the notification object with owner as its QObject parent, so the returned pointer must
 * not be used after owner is destroyed.
 */
#include "app/FocusNotices.h"

#include "platform/linux/FreedesktopUserNotifications.h"
#include "widgets/live/FocusService.h"

namespace pierlane {

FreedesktopUserNotifications* installFocusNotices(FocusService& focus, QObject* owner, const QString& busAddress)
{
    auto* notifications = new FreedesktopUserNotifications(busAddress, owner);
    focus.setNotifications(notifications, notifications->reachesSessionBus());
    return notifications;
}

} // namespace pierlane
