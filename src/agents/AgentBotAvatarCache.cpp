#include "agents/AgentBotAvatarCache.h"

namespace pierlane {

AgentBotAvatarCache& AgentBotAvatarCache::shared()
{
    static AgentBotAvatarCache cache;
    return cache;
}

AgentBotAvatarCache::AgentBotAvatarCache(int capacity)
    : m_capacity(capacity)
{
}

} // namespace pierlane
