/*
 * Builds the token usage and agent activity services and switches them on and off as the store's
 * state changes. DockServiceTurns calls sync() with each state and stop() at the end, and both
 * reach the services through members, so the turns are created last and released first. Except
 * over a preview store, the chosen token usage source is read from the user defaults at
 * construction and written back on change.
 */
#include "dock/services/DockAgentServices.h"

#include "agents/AgentActivityService.h"
#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentReplyService.h"
#include "agents/TokenUsageService.h"
#include "dock/model/DockStore.h"
#include "foundation/OwnIfAbsent.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>

namespace pierlane {

namespace {

// The agent activity of an owner given no reader: no session, ever.
class DockAgentServicesNoActivity final : public AgentActivityReading {
public:
    // Answers before returning, with an empty snapshot stamped with the current time, so a caller
    // is never left waiting.
    void poll(TokenUsageCancelFlag, std::function<void(AgentActivitySnapshotResult)> done) override
    {
        AgentActivitySnapshot snapshot;
        snapshot.checkedAt = QDateTime::currentDateTimeUtc();
        done(snapshot);
    }
};

} // namespace

DockAgentServices::DockAgentServices(DockStore& store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // Has to come before the activity service is built, which takes a reference to the cache.
    ownIfAbsent<AgentBotAvatarCache>(m_environment.agentAvatars, m_ownAgentAvatars);
    TokenUsageService::Environment tokenUsageEnvironment;
    tokenUsageEnvironment.discoverAll = m_environment.tokenUsageDiscovery;
    m_tokenUsage = std::make_unique<TokenUsageService>(std::move(tokenUsageEnvironment));
    std::shared_ptr<AgentActivityReading> agentActivityReader = m_environment.agentActivityReader;
    if (!agentActivityReader)
        agentActivityReader = std::make_shared<DockAgentServicesNoActivity>();
    m_agentActivity = std::make_unique<AgentActivityService>(
        std::move(agentActivityReader), *m_environment.agentAvatars, agentPollingInterval,
        std::make_unique<AgentReplyService>(m_environment.agentReplyConnector, false));

    // The session's owner restores the token-usage source saved in the
    // store's defaults and saves each later change of it.
    if (!store.isPreview()) {
        UserDefaults* defaults = store.defaults();
        if (const auto data = defaults->dataValue(tokenUsageSourceKey)) {
            const QJsonDocument document = QJsonDocument::fromJson(*data);
            // Data that is not a JSON object, or that does not decode, leaves the service without
            // a restored source.
            if (document.isObject()) {
                if (const auto source = TokenUsageSource::decode(document.object()))
                    m_tokenUsage->configure(*source);
            }
        }
        QPointer<UserDefaults> weak(defaults);
        // Installed after the restore, so configuring the saved source does not write it straight
        // back. The QPointer lets a change arriving after the defaults are gone pass without
        // effect.
        m_tokenUsage->onSourceChange = [weak](std::optional<TokenUsageSource> source) {
            if (!weak)
                return;
            if (source)
                weak->setValue(tokenUsageSourceKey, QJsonDocument(source->toJson()).toJson(QJsonDocument::Compact));
            else
                weak->remove(tokenUsageSourceKey);
        };
    }

    m_turns = std::make_unique<DockServiceTurns>(
        store, this,
        DockServiceTurn{nullptr, [this](const DockServiceState& state) { sync(state); }, [this] { stop(); }});
}

DockAgentServices::~DockAgentServices()
{
    // No turn may reach sync() or stop() once the services start to go, and this runs before the
    // members are destroyed.
    m_turns.reset();
    // Cleared so that nothing the service does while being destroyed can change the saved source.
    if (m_tokenUsage)
        m_tokenUsage->onSourceChange = nullptr;
}

void DockAgentServices::sync(const DockServiceState& state)
{
    // Any one reason is enough: usageHeld alone turns on token usage, and agent activity with it.
    const bool tokenUsage = state.demand.demands(WidgetService::tokenUsage)
                            || (state.notchVisible && state.notchUsageVisible) || state.usageHeld;
    m_tokenUsage->setActive(tokenUsage);

    const bool musicWithUsage = state.dockVisible && state.musicModePlaying && state.musicModeTokenUsage;
    const bool agentChips = state.notchVisible && state.compactAgentsVisible && state.canUseCompanion;
    // Activity can run without token usage, as when only the notch's agent chips are visible.
    m_agentActivity->setActive(tokenUsage || musicWithUsage || agentChips);
}

void DockAgentServices::stop()
{
    // Work under way is cancelled only if the service was active; an idle one is left alone.
    if (m_tokenUsage->isActive()) {
        m_tokenUsage->setActive(false);
        m_tokenUsage->cancel();
    }
    m_agentActivity->setActive(false);
}

} // namespace pierlane
