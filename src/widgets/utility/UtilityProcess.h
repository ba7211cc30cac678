#pragma once

// One system command of the utility kit, run to its end under hard bounds: a
// deadline, a byte limit on its output and a cancellation token that another
// thread may pull at any time. Whichever way the run ends, the child's whole
// process group is killed and the child is reaped, so nothing is left behind.
// The program is started directly from its path with an argument list, never
// through a shell.

#include <QString>
#include <QStringList>

#include <mutex>

namespace pierlane {

class ChildProcess;

enum class UtilityProcessOutcome {
    exited,       // the child ended by itself and all its output was read
    launchFailed, // no child was started
    timedOut,     // the deadline passed first
    cancelled,    // the token was cancelled before or during the run
    outputLimit,  // the child wrote more than the limit allows
    readFailed,   // the output could not be read or is not UTF-8
};

struct UtilityProcessResult {
    UtilityProcessOutcome outcome = UtilityProcessOutcome::launchFailed;
    // Exit status (128 plus the signal number when a signal ended it); only
    // meaningful for `exited`.
    int status = 0;
    // Standard output, only for `exited`; partial output is never handed out.
    QString output;

    bool succeeded() const { return outcome == UtilityProcessOutcome::exited && status == 0; }
    bool operator==(const UtilityProcessResult&) const = default;
};

// Shared between the thread that runs a command and the one that may stop it.
class UtilityProcessCancellation {
public:
    // Marks the token cancelled for good and kills the process group of the
    // child now running under it. Safe from any thread, any number of times.
    void cancel();
    bool isCancelled() const;

private:
    friend struct UtilityProcess;
    // Records the running child; false (and nothing recorded) once cancelled.
    bool attach(ChildProcess* child);
    void detach();

    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    ChildProcess* m_child = nullptr;
};

struct UtilityProcess {
    struct Options {
        double timeout = 2;         // seconds; below 0.01 counts as 0.01
        int outputLimit = 65536;    // bytes of raw output; below 1 counts as 1
        QString workingDirectory;   // empty: this process's
    };

    // Blocks for at most the time-out and a little more; never call it on
    // the main thread.
    static UtilityProcessResult run(const QString& program, const QStringList& arguments, const Options& options,
                                    UtilityProcessCancellation& cancellation);
};

} // namespace pierlane
