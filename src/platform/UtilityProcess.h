#pragma once

// One outside program (a system command of the utility kit, a command-line
// client, the office suite, this program in a helper mode) run to its end
// under hard bounds: a deadline, a byte limit on its output and a
// cancellation token that another thread may pull at any time. Whichever way
// the run ends, the child's whole process group is killed and the child is
// reaped, so nothing is left behind. The program is started directly from
// its absolute path with an argument list, never through a shell and never
// searched for; it leads a process group of its own, reads end of file on
// standard input, writes standard error to the null device, gets no other
// descriptor of this process and the sanitised environment
// (HelperEnvironment).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>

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
    // The same as raw bytes, in place of `output`, for a run asked for them.
    QByteArray bytes{};
    // Why the system refused to start the child, for `launchFailed` after a
    // start was tried; empty otherwise.
    QString launchError{};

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

// The tokens alive for one owner, so that all of them can be cancelled at
// once; a closed registry cancels every token offered to it. Thread-safe.
// Lock order: the registry's lock may be held while a token's is taken,
// never the other way round.
class UtilityProcessLifetime {
public:
    // Registers `token`; when closed, cancels it instead and answers false.
    bool insert(const std::shared_ptr<UtilityProcessCancellation>& token);
    void remove(const std::shared_ptr<UtilityProcessCancellation>& token);
    // Cancels and forgets every registered token; `close` also refuses new ones.
    void cancelAll(bool close);
    void reopen();
    bool isAccepting() const;
    int count() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_set<std::shared_ptr<UtilityProcessCancellation>> m_tokens;
    bool m_accepting = true;
};

struct UtilityProcess {
    struct Options {
        double timeout = 2;         // seconds; below 0.01 counts as 0.01
        int outputLimit = 65536;    // bytes of raw output; below 1 counts as 1
        QString workingDirectory;   // empty: this process's
        // Set on top of this process's environment; blocked names never pass.
        QHash<QString, QString> environment;
        // Hand the output over as raw bytes (`bytes`), not as UTF-8 text.
        bool rawOutput = false;
        // This process's environment on complete instead of the sanitised one
        // (the overrides still set on top): only for an outside tool of the
        // user's own that must see the user's whole setup.
        bool wholeEnvironment = false;
        // When the deadline passes or the output overruns the limit, the
        // child's group is first asked to end (SIGTERM) and given this many
        // milliseconds to do so, its output drained meanwhile, before it is
        // killed; 0 kills at once. A tool that ignores the request, or a
        // program it started that holds the pipe, still ends within the
        // grace. A cancel always kills at once.
        int terminationGraceMilliseconds = 0;
        // The most address space (bytes) the child and what it starts may
        // map, for a large program fed outside files; 0 sets no limit.
        qint64 addressSpaceLimit = 0;
    };

    // How long the run waits for the killed child before a background
    // thread takes over its reaping.
    static constexpr int reapGraceMilliseconds = 150;

    // Blocks for at most the time-out and a little more; never call it on
    // the main thread. A `program` that is not an absolute path starts
    // nothing (`launchFailed`). On return no descriptor of the run is open,
    // the child's group has been sent SIGKILL and the child is reaped or
    // will be without the caller.
    static UtilityProcessResult run(const QString& program, const QStringList& arguments, const Options& options,
                                    UtilityProcessCancellation& cancellation);
};

// The short read-only captures of the utility kit, which all end together
// when the kit stops: the kit owns their registry, closes it when it stops
// and re-opens it when it starts.
struct UtilityProcessSnapshot {
    // Runs one capture (limit 65536 bytes) under a token of `captures`: its
    // output when it exited with status 0, nothing otherwise and nothing (no
    // child started) while the registry is closed.
    static std::optional<QString> output(UtilityProcessLifetime& captures, const QString& program,
                                         const QStringList& arguments, double timeout);
};

} // namespace pierlane
