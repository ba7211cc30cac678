#include "agents/AgentActivityService.h"

#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentReplyService.h"
#include "agents/CombinedAgentActivityReader.h"

#include <algorithm>

namespace pierlane {

AgentActivityService::AgentActivityService(std::shared_ptr<CombinedAgentActivityReader> reader,
                                           AgentBotAvatarCache& avatars, double pollingInterval,
                                           std::unique_ptr<AgentReplyService> replies, QObject* parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_pollingInterval(std::max(pollingInterval, minimumPollingInterval))
    , m_replies(replies ? std::move(replies) : std::make_unique<AgentReplyService>(false))
    , m_avatars(&avatars)
{
}

AgentActivityService::~AgentActivityService() = default;

void AgentActivityService::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active)
        ++m_generation;
    emit activeChanged();
}

} // namespace pierlane
