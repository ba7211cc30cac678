#include "agents/AgentReplyService.h"

#include <QPointer>

namespace pierlane {

AgentReplyService::AgentReplyService(bool restoreT3, std::function<void()> restoreConnection, QObject* parent)
    : QObject(parent)
    , m_restoreT3(restoreT3)
    , m_restoreConnection(std::move(restoreConnection))
{
}

void AgentReplyService::restoreConnectionIfNeeded()
{
    if (m_restoreTried)
        return;
    m_restoreTried = true;
    // Never from inside the caller (the activation of a service): the
    // connector may take its time and publish on its own.
    QPointer<AgentReplyService> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (weak && weak->m_restoreConnection)
                weak->m_restoreConnection();
        },
        Qt::QueuedConnection);
}

} // namespace pierlane
