#include "onboarding/OnboardingStageWindow.h"

namespace pierlane {

OnboardingStageWindow::OnboardingStageWindow(DockStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

} // namespace pierlane
