#pragma once

// The threads of the local agent host (T3 Code), read from its state
// database strictly read-only: every poll opens its own connection, reads at
// most 17 rows of one fixed statement and closes the connection before it
// answers. The host writes that file while we read it, so the read never
// waits on it for long (a 40 ms busy time-out and an instruction budget), and
// never creates or changes a file of the host's.

#include "agents/AgentActivityReading.h"
#include "agents/TokenUsageFiles.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace pierlane {

class SerialWorker;

class T3AgentActivityReader final : public AgentActivityReading {
public:
    // The most host threads one snapshot lists; one more row only marks it
    // as limited.
    static constexpr qsizetype maximumSessions = 16;
    // A database this large or larger is not opened.
    static constexpr qint64 maximumDatabaseBytes = 1'073'741'824;
    static constexpr int busyTimeoutMilliseconds = 40;
    // The progress handler runs every 1,000 virtual-machine instructions and
    // interrupts the read on its 100th call.
    static constexpr int progressInstructions = 1000;
    static constexpr int progressCalls = 100;
    // The longest text of a column that is read; a longer one is absent.
    static constexpr int maximumTextBytes = 256;
    // A running turn is current while the host saw its session less than
    // this long ago, and not later than `trustedFutureSeconds` ahead.
    static constexpr qint64 runningSeenWithinSeconds = 90;
    static constexpr qint64 trustedFutureSeconds = 60;

    // The clock of the read and the local volume check of the open
    // database; tests give their own.
    struct Environment {
        std::function<QDateTime()> now;
        TokenUsageLocalVolumeCheck isLocalVolume;
    };

    // The host's state database: ".t3/userdata/state.sqlite" in the home folder.
    static QString databasePath(const QString& home);

    // The statement of every poll: the host's threads that wait for the user
    // first, then those whose session runs, then the most recently updated.
    static const char* threadsStatement();

    // Nothing is opened or checked here.
    explicit T3AgentActivityReader(QString databasePath, Environment environment = {});
    ~T3AgentActivityReader() override;

    const QString& databasePath() const { return m_databasePath; }

    // One poll, blocking, on the calling thread. Fails only when cancelled
    // or when the database's attributes cannot be asked for; everything
    // else is told by the snapshot.
    static AgentActivitySnapshotResult read(const QString& databasePath, const Environment& environment,
                                            const std::atomic<bool>* cancelled = nullptr);

    // The same on the reader's worker, one poll at a time; the answer comes
    // on the thread that made the reader.
    void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) override;

private:
    QString m_databasePath;
    Environment m_environment;
    std::unique_ptr<SerialWorker> m_worker;
};

} // namespace pierlane
