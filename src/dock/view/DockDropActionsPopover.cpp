/*
 * Owns a popup widget along with the connections and the handler that last until it is closed.
 */
#include "dock/view/DockDropActionsPopover.h"

#include <QObject>

namespace pierlane {

DockDropActionsPopover::DockDropActionsPopover()
    : m_popup(std::make_unique<QWidget>(nullptr, Qt::Popup))
{
    m_popup->setObjectName(QStringLiteral("dock-drop-actions"));
}

DockDropActionsPopover::~DockDropActionsPopover()
{
    // Destruction disconnects but does not call the close handler.
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        QObject::disconnect(connection);
}

void DockDropActionsPopover::close()
{
    m_popup->hide();
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        QObject::disconnect(connection);
    // Emptied before the handler runs, so a connection added by the handler is kept.
    m_subscriptions.clear();
    // Cleared before the call, so a handler that closes again runs once.
    if (std::function<void()> handler = std::exchange(m_closeHandler, nullptr))
        handler();
}

} // namespace pierlane
