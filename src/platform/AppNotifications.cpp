#include "platform/AppNotifications.h"

namespace pierlane {

AppNotifications& AppNotifications::instance()
{
    // Created on first use; the program's first use is on the main thread.
    static AppNotifications* centre = new AppNotifications;
    return *centre;
}

void AppNotifications::post(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    emit posted(name, object, userInfo);
}

} // namespace pierlane
