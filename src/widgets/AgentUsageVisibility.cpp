/*
 * Turns the widget's show and hide events into a hold on the store under one fixed holder id,
 * passing on changes only, not repeats.
 */
#include "widgets/AgentUsageVisibility.h"

#include "dock/model/DockStore.h"

namespace pierlane {

AgentUsageVisibility::AgentUsageVisibility(DockStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

AgentUsageVisibility::~AgentUsageVisibility()
{
    // Destruction without an earlier hide event would otherwise leave the store holding.
    hold(false);
}

void AgentUsageVisibility::showEvent(QShowEvent* event)
{
    hold(true);
    QWidget::showEvent(event);
}

void AgentUsageVisibility::hideEvent(QHideEvent* event)
{
    hold(false);
    QWidget::hideEvent(event);
}

void AgentUsageVisibility::hold(bool active)
{
    if (active == m_holding)
        return;
    m_holding = active;
    if (m_store)
        m_store->holdUsageVisibility(m_holder, active);
}

} // namespace pierlane
