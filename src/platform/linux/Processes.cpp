#include "platform/Processes.h"

#include "foundation/SafeFileRead.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pierlane::Processes {

namespace {

constexpr int processProbeIntervalMs = 100;

bool validId(qint64 pid) { return pid >= 1 && pid <= INT_MAX; }

QString procPath(qint64 pid, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The fields of /proc/<pid>/stat after the command name, which is in
// parentheses and may itself hold spaces and parentheses: the first element
// is field 3 (the state).
std::optional<QList<QByteArray>> statFields(qint64 pid)
{
    // /proc files report a size of 0; SafeFileRead reads them to the end.
    const std::optional<QByteArray> bytes = SafeFileRead::readRegularFile(procPath(pid, "stat"), 64 * 1024);
    if (!bytes)
        return std::nullopt;
    const qsizetype close = bytes->lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    return bytes->mid(close + 1).simplified().split(' ');
}

bool isZombie(qint64 pid)
{
    const std::optional<QList<QByteArray>> fields = statFields(pid);
    if (!fields || fields->isEmpty())
        return false;
    const QByteArray& state = fields->first();
    return state == "Z" || state == "X" || state == "x";
}

int openProcessDescriptor(qint64 pid, int* error)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    *error = fd < 0 ? errno : 0;
    return static_cast<int>(fd);
#else
    (void)pid;
    *error = ENOSYS;
    return -1;
#endif
}

bool descriptorReadable(int fd, int timeoutMs)
{
    pollfd item{fd, POLLIN, 0};
    for (;;) {
        const int result = ::poll(&item, 1, timeoutMs);
        if (result >= 0)
            return result > 0;
        if (errno != EINTR)
            return true; // a broken descriptor cannot follow anything any more
    }
}

} // namespace

qint64 currentId() { return ::getpid(); }

bool exists(qint64 pid)
{
    if (!validId(pid))
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    return !isZombie(pid);
}

std::optional<qint64> startTime(qint64 pid)
{
    if (!validId(pid))
        return std::nullopt;
    const std::optional<QList<QByteArray>> fields = statFields(pid);
    // Field 22 is the 20th after the command name.
    constexpr qsizetype index = 22 - 3;
    if (!fields || fields->size() <= index)
        return std::nullopt;
    bool ok = false;
    const qint64 value = fields->at(index).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool runsExecutable(qint64 pid, const QString& executable)
{
    if (!validId(pid) || executable.isEmpty())
        return false;
    struct stat running {};
    struct stat file {};
    if (::stat(QFile::encodeName(procPath(pid, "exe")).constData(), &running) != 0)
        return false;
    if (::stat(QFile::encodeName(executable).constData(), &file) != 0)
        return false;
    return running.st_dev == file.st_dev && running.st_ino == file.st_ino;
}

void ignoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

ExitWatch::ExitWatch(qint64 pid, Method method)
    : m_pid(pid)
{
    if (!validId(pid)) {
        m_gone = true;
        return;
    }
    if (method == Method::automatic) {
        int error = 0;
        m_fd = openProcessDescriptor(pid, &error);
        if (m_fd < 0 && error == ESRCH)
            m_gone = true;
        // Any other failure (no pidfd on this kernel, not permitted):
        // fall back to probing.
    }
}

ExitWatch::~ExitWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ExitWatch::running() const
{
    if (m_gone)
        return false;
    if (m_fd >= 0)
        return !descriptorReadable(m_fd, 0);
    return exists(m_pid);
}

void ExitWatch::wait() const
{
    if (m_gone)
        return;
    if (m_fd >= 0) {
        descriptorReadable(m_fd, -1);
        return;
    }
    while (exists(m_pid))
        ::usleep(processProbeIntervalMs * 1000);
}

} // namespace pierlane::Processes

namespace pierlane::Processes {

bool signalProcess(qint64 pid, qint64 expectedStart, int signal)
{
    if (!validId(pid))
        return false;
    int error = 0;
    const int fd = openProcessDescriptor(pid, &error);
    if (fd < 0) {
        // Without pidfds the check and the signal cannot be made one step;
        // comparing just before the signal is the best left.
        if (startTime(pid) != expectedStart)
            return false;
        return ::kill(static_cast<pid_t>(pid), signal) == 0;
    }
    // Held by the descriptor: if the start time matches now, the signal
    // reaches this very process even if it ends meanwhile.
    bool sent = false;
    if (startTime(pid) == expectedStart) {
#ifdef SYS_pidfd_send_signal
        sent = ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
#else
        sent = ::kill(static_cast<pid_t>(pid), signal) == 0;
#endif
    }
    ::close(fd);
    return sent;
}

} // namespace pierlane::Processes
