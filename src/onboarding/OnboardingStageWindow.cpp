#include "onboarding/OnboardingStageWindow.h"

#include "dock/model/DockStore.h"

namespace pierlane {

OnboardingStageWindow::OnboardingStageWindow(DockStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    const auto deliver = [this](bool visible) {
        QMetaObject::invokeMethod(this, [this, visible] { follow(visible); }, Qt::QueuedConnection);
    };
    // The value at subscription, then every change, each on a later turn.
    deliver(store.onboardingVisible());
    connect(&store, &DockStore::onboardingVisibleChanged, this,
            [this, deliver] { deliver(m_store.onboardingVisible()); });
}

void OnboardingStageWindow::follow(bool visible)
{
    if (m_lastVisible == visible)
        return;
    m_lastVisible = visible;
    if (!visible)
        m_store.setOnboardingTourFinished(false);
}

} // namespace pierlane
