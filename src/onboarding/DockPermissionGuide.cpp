#include "onboarding/DockPermissionGuide.h"

#include "dock/model/DockStore.h"

namespace pierlane {

// Not built yet: draws nothing and connects nothing.
DockPermissionGuide::DockPermissionGuide(DockStore& store, bool compact, std::function<void()> onFinish,
                                         QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_compact(compact)
    , m_onFinish(std::move(onFinish))
{
}

DockPermissionGuide::~DockPermissionGuide() = default;

PermissionGuideConnections DockPermissionGuide::connections() const
{
    return {};
}

void DockPermissionGuide::connect(OnboardingPermission) {}

} // namespace pierlane
