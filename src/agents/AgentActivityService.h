#pragma once

#include "agents/AgentActivityModel.h"
#include "agents/AgentActivityReading.h"
#include "agents/TokenUsageClock.h"
#include "agents/TokenUsageReading.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace pierlane {

class AgentBotAvatarCache;
class AgentReplyService;

// Shows which agent sessions are working or waiting for the user. Lives on
// the main thread; while active it reads its reader at once and then every
// polling interval on the boot clock, the reader polling on a worker of its
// own.
// At most one read is in flight: a tick or refresh meeting one is dropped,
// never queued, and a read that outlives a deactivation changes nothing.
class AgentActivityService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static constexpr double defaultPollingInterval = 3.0;
    static constexpr double minimumPollingInterval = 0.1;

    // Without a reply service it makes its own, which restores no agent host
    // connection at creation. A polling interval below 0.1 s is raised to it.
    // `avatars` is the application's cache and outlives the service. Without
    // a clock it sleeps on the system's boot clock.
    AgentActivityService(std::shared_ptr<AgentActivityReading> reader, AgentBotAvatarCache& avatars,
                         double pollingInterval = defaultPollingInterval,
                         std::unique_ptr<AgentReplyService> replies = nullptr,
                         std::shared_ptr<TokenUsageClock> clock = nullptr, QObject* parent = nullptr);
    ~AgentActivityService() override;

    // The sessions shown: the last successful read, reconciled with the one
    // before it; marked unavailable by a failed read.
    const AgentActivitySnapshot& snapshot() const { return m_snapshot; }
    bool isActive() const { return m_active; }
    bool loading() const { return m_loading; }
    // The sentence of the last failed read; cleared by the next good one.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The session the user picked, written by the views; kept when that
    // session is no longer listed.
    const std::optional<QString>& selectedSessionID() const { return m_selectedSessionID; }
    void setSelectedSessionID(const std::optional<QString>& id);

    // Does nothing when unchanged. On: asks the reply service once per
    // process to restore the agent host connection, reads at once and starts
    // the loop. Off: ends the loop and drops the read in flight.
    void setActive(bool active);
    // One read now, unless inactive or a read is in flight.
    void refresh();

    double pollingInterval() const { return m_pollingInterval; }
    AgentReplyService* replies() const { return m_replies.get(); }
    AgentBotAvatarCache* avatars() const { return m_avatars; }

signals:
    void snapshotChanged();
    void isActiveChanged();
    void loadingChanged();
    void errorMessageChanged();
    void selectedSessionIDChanged();

private:
    struct Read {
        quint64 id = 0;
        QUuid generation;
        TokenUsageCancelFlag cancel;
    };

    void finished(quint64 id, AgentActivitySnapshotResult result);
    void stop();

    std::shared_ptr<AgentActivityReading> m_reader;
    double m_pollingInterval;
    std::unique_ptr<AgentReplyService> m_replies;
    AgentBotAvatarCache* m_avatars;
    std::shared_ptr<TokenUsageClock> m_clock;

    AgentActivitySnapshot m_snapshot;
    bool m_active = false;
    bool m_loading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_selectedSessionID;

    std::unique_ptr<TokenUsageTimer> m_polling;
    std::optional<Read> m_work;
    quint64 m_nextReadId = 1;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace pierlane
