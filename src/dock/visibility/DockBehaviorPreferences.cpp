#include "dock/visibility/DockBehaviorPreferences.h"

#include "platform/UserDefaults.h"

namespace pierlane {

DockBehaviorPreferences::DockBehaviorPreferences(UserDefaults& defaults)
    : autoHide(defaults.boolValue(autoHideKey).value_or(false))
{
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
