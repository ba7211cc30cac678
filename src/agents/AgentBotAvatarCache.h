#pragma once

namespace pierlane {

// The cache of generated agent session avatars, shared by every agent view.
class AgentBotAvatarCache {
public:
    static constexpr int defaultCapacity = 32;

    static AgentBotAvatarCache& shared();

    explicit AgentBotAvatarCache(int capacity = defaultCapacity);
    int capacity() const { return m_capacity; }

private:
    int m_capacity;
};

} // namespace pierlane
