#pragma once

#include <QObject>

#include <memory>

namespace pierlane {

class AgentBotAvatarCache;
class AgentReplyService;
class CombinedAgentActivityReader;

// Shows which agent sessions are working or waiting for the user, polling
// its reader while active.
class AgentActivityService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    static constexpr double defaultPollingInterval = 3.0;
    static constexpr double minimumPollingInterval = 0.1;

    // Without a reply service it makes its own, which restores no agent host
    // connection at creation. A polling interval below 0.1 s is raised to it.
    // `avatars` is the application's cache and outlives the service.
    AgentActivityService(std::shared_ptr<CombinedAgentActivityReader> reader, AgentBotAvatarCache& avatars,
                         double pollingInterval = defaultPollingInterval,
                         std::unique_ptr<AgentReplyService> replies = nullptr, QObject* parent = nullptr);
    ~AgentActivityService() override;

    bool isActive() const { return m_active; }
    // Does nothing when unchanged; otherwise publishes and starts or stops polling.
    void setActive(bool active);

    double pollingInterval() const { return m_pollingInterval; }
    AgentReplyService* replies() const { return m_replies.get(); }
    AgentBotAvatarCache* avatars() const { return m_avatars; }

signals:
    void activeChanged();

private:
    std::shared_ptr<CombinedAgentActivityReader> m_reader;
    double m_pollingInterval;
    std::unique_ptr<AgentReplyService> m_replies;
    AgentBotAvatarCache* m_avatars;
    bool m_active = false;
    int m_generation = 0;
};

} // namespace pierlane
