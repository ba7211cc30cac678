/*
 * Turns a tab into an open request and reads requests back. open() writes the tab's raw value
 * under activityKey and requestedActivity() parses that same text, so both ends must keep one
 * spelling. The readers do not fail but fall back to a default.
 */
#include "notch/NotchActions.h"

#include "dock/model/NotchPreferences.h"
#include "platform/AppNotifications.h"

namespace pierlane::NotchActions {

namespace {

// The value under `key` when it is a string.
std::optional<QString> notchInfoString(const QVariantMap& userInfo, const QString& key)
{
    // The type is tested because toString() would also convert a number: a 5 under the key reads
    // as absent, not as "5".
    const auto found = userInfo.constFind(key);
    if (found == userInfo.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

} // namespace

void open(NotchActivity activity, NotchPreferences& preferences, AppNotifications& notifications)
{
    preferences.setEnabled(true);
    notifications.post(NotificationName::openNotch, {}, QVariantMap{{activityKey, rawValue(activity)}});
}

NotchActivity requestedActivity(const QVariantMap& userInfo)
{
    if (const std::optional<QString> title = notchInfoString(userInfo, activityKey)) {
        if (const std::optional<NotchActivity> activity = fromRawValue<NotchActivity>(*title))
            return *activity;
    }
    return NotchActivity::agenda;
}

TextFeedback textFeedback(const QVariantMap& userInfo)
{
    return {notchInfoString(userInfo, titleKey).value_or(QStringLiteral("No text")),
            notchInfoString(userInfo, symbolKey).value_or(QStringLiteral("text.viewfinder"))};
}

} // namespace pierlane::NotchActions
