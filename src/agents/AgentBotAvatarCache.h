#pragma once

namespace pierlane {

// The cache of generated agent session avatars, one for every agent view of
// the application.
class AgentBotAvatarCache {
public:
    static constexpr int defaultCapacity = 32;

    explicit AgentBotAvatarCache(int capacity = defaultCapacity);
    int capacity() const { return m_capacity; }

private:
    int m_capacity;
};

} // namespace pierlane
