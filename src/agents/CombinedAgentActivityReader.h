#pragma once

#include "agents/AgentActivityReading.h"
#include "platform/ReadOnlyDatabases.h"

#include <QHash>
#include <QString>

#include <memory>

namespace pierlane {

class SerialWorker;

// Reads the agent sessions from their logs and merges in the agent host's
// threads: the logs first, then the host, never both at once. A failure of
// the logs is the poll's failure; a host that cannot be read now (its lock
// held, a read over budget, a failure) counts as one unavailable source and
// keeps showing the threads of its last complete read, marked unreadable, for
// up to 300 s. Lives on the caller's thread. When both readers can poll in
// place (the system's can), one poll runs both, one after the other, in one
// job on a worker of this reader's own and answers in one hand-off; the
// readers' own workers then never start. Otherwise the two readers poll on
// workers of their own.
class CombinedAgentActivityReader final : public AgentActivityReading {
public:
    // `logs`: the reader of the agents' session logs; `host`: the reader of
    // the agent host's threads.
    CombinedAgentActivityReader(std::unique_ptr<AgentActivityReading> logs, std::unique_ptr<AgentActivityReading> host);
    ~CombinedAgentActivityReader() override;

    // The system's reader: the agents' logs found from `home` and
    // `environment` (the 16 newest, searched for at most every 15 seconds)
    // and the agent host's database in `home`, opened through `databases`.
    static std::unique_ptr<CombinedAgentActivityReader> forHome(const QString& home,
                                                                const QHash<QString, QString>& environment,
                                                                std::shared_ptr<ReadOnlyDatabases> databases);

    void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) override;

    // Both readers in turn, blocking, on the calling thread.
    bool pollsHere() const override;
    AgentActivitySnapshotResult pollHere(const std::atomic<bool>* cancelled) override;

private:
    void pollHost(const TokenUsageCancelFlag& cancel, AgentActivitySnapshot logs,
                  std::function<void(AgentActivitySnapshotResult)> done);
    // The logs' snapshot merged with what the host answered.
    AgentActivitySnapshotResult join(AgentActivitySnapshot logs, AgentActivitySnapshotResult host);

    std::unique_ptr<AgentActivityReading> m_logs;
    std::unique_ptr<AgentActivityReading> m_host;
    // The host's last complete read; touched by one poll at a time, on the
    // worker when both readers poll in place.
    AgentActivitySnapshot m_lastHost;
    // Present when both readers poll in place. Declared last: stopped before
    // the readers and the host's last read go.
    std::unique_ptr<SerialWorker> m_worker;
};

} // namespace pierlane
