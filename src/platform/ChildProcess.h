#pragma once

// A helper process started directly from an executable file (never through
// a shell) and followed until it ends. Its standard input reads the null
// device, its standard output is a pipe read here, its standard error goes
// to the null device; it runs in a session of its own, so that signals sent
// to this process's terminal or process group do not reach it, and it gets
// no other descriptor of this process. Signal dispositions start at their
// defaults with nothing blocked, and the environment is this process's own
// with the overrides merged in and every blocked variable removed (see
// HelperEnvironment).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace pierlane {

class ChildProcess {
public:
    struct Options {
        // The child's working directory; empty keeps this process's.
        QString workingDirectory;
        // Standard output goes to the null device instead of a pipe (for a
        // long-lived program whose output nobody reads).
        bool discardOutput = false;
        // Variables set on top of this process's environment (blocked names
        // are removed all the same).
        QHash<QString, QString> environmentOverrides;
        // This process's environment passed on complete, with the overrides
        // merged in and nothing removed: for an outside tool of the user's
        // own that must see every setting the user gave it (the agent host's
        // command-line tool). Everything else gets the sanitised one.
        bool wholeEnvironment = false;
        // A background thread reaps the child as soon as it ends and runs the
        // termination handler. Without it the child is reaped only by
        // killGroupAndReap() (or terminate()), so its process-group id stays
        // reserved until then and a group kill can never reach a stranger.
        bool followEnd = true;
        // The most address space (RLIMIT_AS, bytes) the child and every
        // program it starts may map; 0 sets none. It is in force before the
        // program's first instruction, so a descendant cannot escape it.
        qint64 addressSpaceLimit = 0;
    };

    // Starts `program` (a path) with `arguments` and this process's
    // environment; nothing (with the reason) when it cannot be started.
    static std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments,
                                               QString* error = nullptr);
    static std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments,
                                               const Options& options, QString* error = nullptr);

    // Stops following the child. A child that still runs is left running
    // (a helper may be meant to outlive its handle).
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    qint64 pid() const { return m_pid; }

    // Waits up to `timeoutMs` for output (or the end of the output), then
    // answers what can be read at once; empty when nothing came. A
    // positive `maxBytes` stops reading once that many bytes are in hand,
    // so a child that writes without pause cannot grow the answer unbounded.
    QByteArray readOutput(int timeoutMs, qsizetype maxBytes = -1);

    // What waitForOutput found.
    struct OutputWait {
        QByteArray data;    // what could be read at once (at most maxBytes)
        bool ended = false; // the output ended, or the child did with nothing left unread
        bool woken = false; // `wakeFd` became readable first
    };
    // Sleeps, with no time-out, until there is output, the output ends, the
    // child ends or `wakeFd` (skipped when negative) becomes readable; a
    // reader thread that waits here costs nothing while the child is quiet.
    OutputWait waitForOutput(int wakeFd, qsizetype maxBytes = -1);

    // Whether the child has not ended yet.
    bool isRunning() const;

    // How the child ended: its exit status, or 128 plus the number of the
    // signal that ended it; nothing while it runs.
    std::optional<int> exitStatus() const;

    // Kills (SIGKILL) the child's whole process group, so that programs it
    // started in its group end with it. Nothing once the child was reaped.
    void killGroup();

    // Asks the child's process group to end (SIGTERM) without waiting or
    // reaping. Nothing once the child was reaped.
    void requestTermination();

    // `handler` runs once, on a background thread, when the child ends; at
    // once on the calling thread when it has already ended. A handler must
    // not set or clear the handler itself.
    void setTerminationHandler(std::function<void()> handler);
    // Once this returns, the handler is not called any more.
    void clearTerminationHandler();

    // Kills the child's process group, then reaps the child: within
    // `graceMs` on this thread when it ends that soon, otherwise later on a
    // background thread without blocking the caller. Either way the child is
    // reaped exactly once and nothing more is done to it here.
    void killGroupAndReap(int graceMs);

    // Asks the child to end (SIGTERM), waits up to `graceMs` for it and kills
    // it (SIGKILL) when it is still there; the child is reaped.
    void terminate(int graceMs = 1000);

private:
    ChildProcess(qint64 pid, int outputFd, int processFd, int cancelFd);
    void follow();
    bool reap(bool block);

    const qint64 m_pid;
    const int m_outputFd;
    const int m_processFd; // -1 without pidfd support: the follower polls
    const int m_cancelFd;
    std::atomic<bool> m_ended{false};
    int m_status = 0; // written before m_ended becomes true
    std::mutex m_handlerMutex;
    // One reaper at a time: the follower and a caller may both look for the
    // end, and only the one whose wait collected the child knows its status.
    std::mutex m_reapMutex;
    std::function<void()> m_handler;
    bool m_handled = false;
    std::thread m_follower;
};

} // namespace pierlane
