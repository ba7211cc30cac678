#include "permissions/PermissionWalkthrough.h"

namespace pierlane {

// Not built yet: the card draws nothing and offers nothing.
PermissionWalkthrough::PermissionWalkthrough(OnboardingPermission, PermissionGuideRecordings, QWidget* parent)
    : QWidget(parent)
{
}

PermissionWalkthrough::~PermissionWalkthrough() = default;

void PermissionWalkthrough::setPermission(OnboardingPermission) {}

OnboardingPermission PermissionWalkthrough::selected() const
{
    return OnboardingPermission::accessibility;
}

void PermissionWalkthrough::setConnections(const PermissionGuideConnections&) {}
void PermissionWalkthrough::setOnConnect(PermissionAction) {}
void PermissionWalkthrough::setOnOpenSettings(PermissionAction) {}
void PermissionWalkthrough::setGuideVisible(bool) {}

bool PermissionWalkthrough::guideVisible() const
{
    return false;
}

} // namespace pierlane
