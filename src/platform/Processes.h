#pragma once

// Questions about other processes of this machine, by process id, and a way
// to wait for one to end. Ids below 1 never name a process here (a zero or
// negative id would address a process group).

#include <QString>

#include <optional>

namespace pierlane::Processes {

qint64 currentId();

// Whether a process with this id is alive: a zero signal reaches it (or is
// refused only for lack of permission) and it is not a zombie that has ended
// and waits to be reaped.
bool exists(qint64 pid);

// When the process started, in clock ticks after boot (field 22 of
// /proc/<pid>/stat); together with the id it names one process, since the
// id alone may be reused. Nothing when the process cannot be read.
std::optional<qint64> startTime(qint64 pid);

// Whether the process runs the file at `executable` (its /proc/<pid>/exe
// is the same device and inode). False when either cannot be read.
bool runsExecutable(qint64 pid, const QString& executable);

// Sends `signal` to the process `pid` only while it is still the process that
// started at `startTime` (see startTime()): the process is held through a
// pidfd before its start time is compared, so a reused id is never signalled.
// False when the process is gone, is another one, or refuses the signal.
bool signalProcess(qint64 pid, qint64 startTime, int signal);

// Makes a write to a pipe that nobody reads fail with an error instead of
// ending this process.
void ignoreBrokenPipe();

// Follows one process until it ends, through a process file descriptor
// (pidfd) where the system offers them, else by probing it with a zero
// signal a few times a second.
class ExitWatch {
public:
    enum class Method { automatic, polling };

    // Takes hold of the process at once: a process that ends after this
    // cannot be mistaken for a later one with the same id (with a pidfd).
    explicit ExitWatch(qint64 pid, Method method = Method::automatic);
    ~ExitWatch();
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;

    // Whether the process has not ended yet.
    bool running() const;
    // Blocks until the process has ended (at once when it already has).
    void wait() const;
    // Whether a pidfd follows the process (false: probing).
    bool usesProcessDescriptor() const { return m_fd >= 0; }

private:
    qint64 m_pid;
    int m_fd = -1;
    bool m_gone = false;
};

} // namespace pierlane::Processes
