#pragma once

// The coding agents' services apart from the store: token usage and agent
// activity (with its replies and avatars). They follow the store's turns:
// token usage runs while a tokens widget, the notch's usage tab or a usage
// pane held visible elsewhere shows it; agent activity runs with it, and also
// for music mode's usage chip while the player plays and for the notch's
// compact agent chips while the companion can show them. The session's owner
// restores the token-usage source saved in the store's user defaults and
// saves each later change of it.

#include "agents/TokenUsageSnapshot.h"
#include "dock/services/DockServiceTurns.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AgentActivityReading;
class AgentActivityService;
class AgentBotAvatarCache;
class AgentReplyConnector;
class DockStore;
class ThermalSensors;
class TokenUsageService;
class WindowOcclusion;

// The system readers the agents' services use; absent members read nothing,
// so that no test reaches a real home folder, host or keyring.
struct DockAgentServicesEnvironment {
    // The search for the agents' recent session logs that token usage runs
    // off the main thread (the user's home folder); absent: nothing is found,
    // so that no test reads a real home folder.
    std::function<std::optional<TokenUsageDiscoveryResult>(const std::atomic<bool>* cancelled)> tokenUsageDiscovery =
        nullptr;
    // Where agent activity reads its sessions (the user's agent logs and
    // agent host), polled on the service's worker; absent: no session is
    // ever found, so that no test reads a real home folder.
    std::shared_ptr<AgentActivityReading> agentActivityReader = nullptr;
    // The local agent host's connector the agent replies go through, its
    // saved pairing restored when agent activity first turns on; absent: no
    // session takes a reply, so that no test reaches a real host or keyring.
    std::shared_ptr<AgentReplyConnector> agentReplyConnector = nullptr;
    // The application's cache of agent avatars; absent: the owner keeps one
    // of its own.
    AgentBotAvatarCache* agentAvatars = nullptr;
    // How hot the machine runs, which stills the agent chips' pulse; absent:
    // nominal.
    std::shared_ptr<ThermalSensors> thermalSensors = nullptr;
    // Whether other windows cover a window of ours (the display's, outliving
    // the owner), which the usage panes ask before they read; absent: a
    // window that is shown and exposed counts as seen.
    WindowOcclusion* windowOcclusion = nullptr;
};

class DockAgentServices : public QObject {
    Q_OBJECT

public:
    using Environment = DockAgentServicesEnvironment;

    // The user-defaults key of the saved token-usage source (a compact JSON
    // object), which the session's owner restores and keeps up to date.
    static inline const QString tokenUsageSourceKey = QStringLiteral("tokenUsageSource");
    // Seconds between two reads of agent activity while it runs.
    static constexpr double agentPollingInterval = 3.0;

    // Builds the services over `environment` and follows `store`'s turns
    // (catching up when the store's services already run). Over a preview
    // store nothing is restored or saved. The store outlives the owner.
    explicit DockAgentServices(DockStore& store, Environment environment = {}, QObject* parent = nullptr);
    ~DockAgentServices() override;

    TokenUsageService* tokenUsage() const { return m_tokenUsage.get(); }
    AgentActivityService* agentActivity() const { return m_agentActivity.get(); }
    // The environment's avatar cache, or the owner's own; never null.
    AgentBotAvatarCache& agentAvatars() const { return *m_environment.agentAvatars; }
    // The readers the agent views ask; null without them.
    ThermalSensors* thermalSensors() const { return m_environment.thermalSensors.get(); }
    WindowOcclusion* windowOcclusion() const { return m_environment.windowOcclusion; }

private:
    void sync(const DockServiceState& state);
    void stop();

    Environment m_environment;
    // Kept when the environment hands in none; outlives agent activity.
    std::unique_ptr<AgentBotAvatarCache> m_ownAgentAvatars;
    std::unique_ptr<TokenUsageService> m_tokenUsage;
    std::unique_ptr<AgentActivityService> m_agentActivity;
    std::unique_ptr<DockServiceTurns> m_turns;
};

} // namespace pierlane
