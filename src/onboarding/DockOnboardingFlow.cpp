#include "onboarding/DockOnboardingFlow.h"

#include "dock/model/DockStore.h"
#include "widgets/WidgetStyle.h"

#include <QPainter>

namespace pierlane {

DockOnboardingFlow::DockOnboardingFlow(DockStore& store, Form form, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_form(form)
{
    setObjectName(QStringLiteral("dock-onboarding"));
}

DockStore* DockOnboardingFlow::store() const
{
    return m_store;
}

void DockOnboardingFlow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), WidgetStyle::surface());
}

} // namespace pierlane
