#include "dock/model/AppActionPolicy.h"

namespace pierlane::AppActionPolicy {

bool canQuit(const std::optional<QString>& bundleIdentifier, qint32 pid, qint32 ownPID)
{
    if (pid <= 0)
        return false;
    if (pid == ownPID)
        return false;
    if (!bundleIdentifier)
        return true;
    return *bundleIdentifier != QLatin1String("com.apple.finder");
}

} // namespace pierlane::AppActionPolicy
