#include "agents/AgentBotAvatarCache.h"

namespace pierlane {

AgentBotAvatarCache::AgentBotAvatarCache(int capacity)
    : m_capacity(capacity)
{
}

} // namespace pierlane
