/*
 * Converts tour features to integers and back; the reverse lookup searches the one ordered list,
 * so a new feature must be added there to be found.
 */
#include "onboarding/DockOnboardingStep.h"

namespace pierlane {

int rawValue(DockOnboardingFeature feature)
{
    return static_cast<int>(feature);
}

std::optional<DockOnboardingFeature> dockOnboardingFeature(int raw)
{
    // For example, 2 gives `tools`, while 3 matches nothing.
    for (DockOnboardingFeature feature : allDockOnboardingFeatures()) {
        if (rawValue(feature) == raw)
            return feature;
    }
    return std::nullopt;
}

const std::vector<DockOnboardingFeature>& allDockOnboardingFeatures()
{
    static const std::vector<DockOnboardingFeature> cases{DockOnboardingFeature::dock, DockOnboardingFeature::notch,
                                                          DockOnboardingFeature::tools};
    return cases;
}

} // namespace pierlane
