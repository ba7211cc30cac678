#pragma once

// Where the guided stage of the welcome stands: presenting a feature (the
// tour phase) or leading through the permissions.

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

// The features the welcome tour presents, in order; raw values 0, 1, 2.
enum class DockOnboardingFeature { dock = 0, notch = 1, tools = 2 };

int rawValue(DockOnboardingFeature feature);
// No feature for any other number.
std::optional<DockOnboardingFeature> dockOnboardingFeature(int raw);
const std::vector<DockOnboardingFeature>& allDockOnboardingFeatures();

class DockOnboardingStep {
public:
    static DockOnboardingStep feature(DockOnboardingFeature feature) { return DockOnboardingStep(feature); }
    static DockOnboardingStep permissions() { return DockOnboardingStep(std::nullopt); }

    bool isPermissions() const { return !m_feature.has_value(); }
    // The feature of a tour-phase step.
    std::optional<DockOnboardingFeature> presentedFeature() const { return m_feature; }

    friend bool operator==(const DockOnboardingStep&, const DockOnboardingStep&) = default;

private:
    explicit DockOnboardingStep(std::optional<DockOnboardingFeature> feature)
        : m_feature(feature)
    {
    }

    std::optional<DockOnboardingFeature> m_feature;
};

} // namespace pierlane
