#include "dock/visibility/DockBehaviorPreferences.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

QString rawValue(DockSpacePolicy policy)
{
    return policy == DockSpacePolicy::active ? QStringLiteral("active") : QStringLiteral("all");
}

QString rawValue(DockDisplayPolicy policy)
{
    return policy == DockDisplayPolicy::primary ? QStringLiteral("primary") : QStringLiteral("edge");
}

template <> std::optional<DockSpacePolicy> fromRawValue<DockSpacePolicy>(const QString& raw)
{
    for (DockSpacePolicy policy : allCases<DockSpacePolicy>()) {
        if (rawValue(policy) == raw)
            return policy;
    }
    return std::nullopt;
}

template <> const std::vector<DockSpacePolicy>& allCases<DockSpacePolicy>()
{
    static const std::vector<DockSpacePolicy> cases{DockSpacePolicy::all, DockSpacePolicy::active};
    return cases;
}

template <> std::optional<DockDisplayPolicy> fromRawValue<DockDisplayPolicy>(const QString& raw)
{
    for (DockDisplayPolicy policy : allCases<DockDisplayPolicy>()) {
        if (rawValue(policy) == raw)
            return policy;
    }
    return std::nullopt;
}

template <> const std::vector<DockDisplayPolicy>& allCases<DockDisplayPolicy>()
{
    static const std::vector<DockDisplayPolicy> cases{DockDisplayPolicy::primary, DockDisplayPolicy::edge};
    return cases;
}

DockBehaviorPreferences::DockBehaviorPreferences(UserDefaults& defaults)
    : autoHide(defaults.boolValue(autoHideKey).value_or(false))
    // Only the one other value picks the other policy; any unknown text
    // keeps the default.
    , space(defaults.stringValue(spacePolicyKey) == rawValue(DockSpacePolicy::active) ? DockSpacePolicy::active
                                                                                       : DockSpacePolicy::all)
    , display(defaults.stringValue(displayPolicyKey) == rawValue(DockDisplayPolicy::primary)
                  ? DockDisplayPolicy::primary
                  : DockDisplayPolicy::edge)
{
    // A stored value counts only when it reads as a number; other text keeps
    // the default.
    const auto duration = [&defaults](const QString& key, double fallback, double lower, double upper) {
        const double seconds = defaults.doubleValue(key).value_or(fallback);
        if (!std::isfinite(seconds))
            return lower;
        return std::clamp(seconds, lower, upper);
    };
    hideDelay = duration(hideDelayKey, defaultHideDelay, 0, 2);
    revealDelay = duration(revealDelayKey, defaultRevealDelay, 0.08, 2);
    animationDuration = duration(animationDurationKey, defaultAnimationDuration, 0, 0.6);
    hideFullscreen = defaults.boolValue(hideFullscreenKey).value_or(true);
    hideWhenOverlapped = defaults.boolValue(hideWhenOverlappedKey).value_or(false);
}

void DockBehaviorPreferences::migrateSpaceCoverage(UserDefaults& defaults)
{
    if (defaults.integerValue(spaceCoverageVersionKey).value_or(0) >= 1)
        return;
    defaults.setValue(spacePolicyKey, QStringLiteral("all"));
    defaults.setValue(displayPolicyKey, QStringLiteral("edge"));
    defaults.setValue(spaceCoverageVersionKey, 1);
}

void DockBehaviorPreferences::migrateRevealResponsiveness(UserDefaults& defaults)
{
    if (!defaults.contains(revealDelayKey))
        defaults.setValue(revealDelayKey, defaultRevealDelay);
    defaults.setValue(fastRevealMigratedKey, true);
    defaults.setValue(comfortableRevealMigratedKey, true);
}

} // namespace pierlane
