#include "dock/model/AppLaunchFeedback.h"

#include "foundation/StandardizedPath.h"

#include <limits>

namespace pierlane {

namespace {

constexpr double repeatGuard = 3;   // seconds within which one launch is reported again
constexpr double forgetAfter = 10;  // seconds after which a start is forgotten

} // namespace

bool AppLaunchFeedback::begin(const QString& path, double now)
{
    const QString key = standardizedPath(path);
    const double last = lastLaunch.value(key, -std::numeric_limits<double>::infinity());
    if (!(now - last > repeatGuard))
        return false;
    lastLaunch.removeIf([&](const QHash<QString, double>::iterator& entry) {
        return !(now - entry.value() < forgetAfter);
    });
    lastLaunch.insert(key, now);
    return true;
}

} // namespace pierlane
