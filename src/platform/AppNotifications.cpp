/*
 * Relays each post as one `posted` signal, its arguments unchanged.
 */
#include "platform/AppNotifications.h"

namespace pierlane {

void AppNotifications::post(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    emit posted(name, object, userInfo);
}

} // namespace pierlane
