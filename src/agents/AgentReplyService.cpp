#include "agents/AgentReplyService.h"

namespace pierlane {

AgentReplyService::AgentReplyService(bool restoreT3, QObject* parent)
    : QObject(parent)
    , m_restoreT3(restoreT3)
{
}

} // namespace pierlane
