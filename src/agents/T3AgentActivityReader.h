#pragma once

// The threads of the local agent host (T3 Code), read from its state
// database strictly read-only: every poll opens its own connection, reads at
// most 17 rows of one fixed statement and closes the connection before it
// answers. The host writes that file while we read it, so the read never
// waits on it for long (a 40 ms busy time-out), never works on it for long
// (an instruction budget, a processor-time budget and a bound on every value
// it loads) and never creates or changes a file of the host's. A reader whose
// reads run over budget reads less often until one fits again.

#include "agents/AgentActivityReading.h"
#include "agents/TokenUsageFiles.h"
#include "platform/ReadOnlyDatabases.h"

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
    // interrupts the read on its 100th call, or once the read has spent this
    // much processor time: one instruction may read a long value's pages.
    static constexpr int progressInstructions = 1000;
    static constexpr int progressCalls = 100;
    static constexpr qint64 workBudgetMilliseconds = 100;
    // The longest text of a column that is read; a longer one is absent.
    static constexpr int maximumTextBytes = 256;
    // The largest value SQLite loads for the read: a longer one is refused
    // before its pages are read, and its text counts as absent (a title) or
    // ends the read (any other column).
    static constexpr int maximumValueBytes = 65'536;
    // After a read over budget the reader lets the next poll pass without
    // reading, after a second one in a row the next two, and so on, doubling
    // up to this many; a read within budget ends the back-off.
    static constexpr int maximumSkippedPolls = 16;
    // A running turn is current while the host saw its session less than
    // this long ago, and not later than `trustedFutureSeconds` ahead.
    static constexpr qint64 runningSeenWithinSeconds = 90;
    static constexpr qint64 trustedFutureSeconds = 60;

    // The clock of the read, the local volume check of the open database
    // and the processor time the calling thread has spent (nanoseconds);
    // tests give their own.
    struct Environment {
        std::function<QDateTime()> now;
        TokenUsageLocalVolumeCheck isLocalVolume;
        std::function<qint64()> workNanoseconds;
    };

    // The host's state database: ".t3/userdata/state.sqlite" in the home folder.
    static QString databasePath(const QString& home);

    // The statement of every poll: the host's threads that wait for the user
    // first, then those whose session runs, then the most recently updated.
    static const char* threadsStatement();
    // The statement that looks up the title of the project bound to ?1, once
    // for each listed thread with a project.
    static const char* titleStatement();

    // The database is opened through `databases`, on the reader's worker;
    // nothing is opened or checked here.
    T3AgentActivityReader(std::shared_ptr<ReadOnlyDatabases> databases, QString databasePath,
                          Environment environment = {});
    ~T3AgentActivityReader() override;

    const QString& databasePath() const { return m_databasePath; }

    // One poll, blocking, on the calling thread. Fails only when cancelled
    // or when the database's attributes cannot be asked for; everything
    // else is told by the snapshot. `overBudget`, when given, tells whether
    // the read was stopped by its instruction or time budget.
    // `databases` is asked only once the file has passed every check.
    static AgentActivitySnapshotResult read(ReadOnlyDatabases& databases, const QString& databasePath,
                                            const Environment& environment,
                                            const std::atomic<bool>* cancelled = nullptr,
                                            bool* overBudget = nullptr);

    // The same on the reader's worker, one poll at a time; the answer comes
    // on the thread that made the reader. A poll the back-off lets pass
    // answers at once that the host could not be read, without opening it.
    void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) override;
    // The same poll, back-off included, blocking on the calling thread.
    bool pollsHere() const override { return true; }
    AgentActivitySnapshotResult pollHere(const std::atomic<bool>* cancelled) override;

private:
    struct BackOff;

    // One poll of either kind: the back-off's turn, then a read.
    static AgentActivitySnapshotResult pollOnce(ReadOnlyDatabases* databases, const QString& path,
                                                const Environment& environment, BackOff& backOff,
                                                const std::atomic<bool>* cancelled);

    std::shared_ptr<ReadOnlyDatabases> m_databases;
    QString m_databasePath;
    Environment m_environment;
    // Touched only by the polls, on the worker.
    std::shared_ptr<BackOff> m_backOff;
    // Its thread starts with the first poll().
    std::unique_ptr<SerialWorker> m_worker;
};

} // namespace pierlane
