#pragma once

#include "agents/AgentActivityReading.h"

#include <QString>

namespace pierlane {

// The threads of the local agent host (T3 Code), read from its state
// database. This build opens no database: every poll answers as for a host
// that is not installed, an empty snapshot with nothing unavailable, at once
// (there is nothing to wait for, so it needs no worker).
class T3AgentActivityReader final : public AgentActivityReading {
public:
    // The host's state database: ".t3/userdata/state.sqlite" in the home folder.
    static QString databasePath(const QString& home);

    explicit T3AgentActivityReader(QString databasePath);

    const QString& databasePath() const { return m_databasePath; }
    void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) override;

private:
    QString m_databasePath;
};

} // namespace pierlane
