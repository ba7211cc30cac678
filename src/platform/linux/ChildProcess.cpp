#include "platform/ChildProcess.h"

#include "platform/HelperEnvironment.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pierlane {

namespace {

constexpr int childProbeIntervalMs = 100;

QString childSystemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

int openProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

int pollOne(int fd, short events, int timeoutMs)
{
    pollfd item{fd, events, 0};
    for (;;) {
        const int result = ::poll(&item, 1, timeoutMs);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// posix_spawn's attribute and file-action objects, released in every case.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// posix_spawn cannot set a resource limit, and setting one on the child
// after it has started leaves a moment in which it may already map more or
// start a program that escapes the limit. So a child with a limit is forked
// and set up by hand with the same descriptors, session and signal state as
// a spawned one, the limit set before exec. Only async-signal-safe calls run
// between fork and exec; a failure travels back as errno through a pipe
// that exec closes. Answers posix_spawn's way: 0 or an error number.
int forkWithAddressLimit(pid_t& pid, const char* path, char* const argv[], char* const envp[], int outputFd,
                         bool discardOutput, const char* directory, qint64 limit)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int code = errno;
        ::close(report[0]);
        ::close(report[1]);
        return code;
    }
    if (child == 0) {
        auto fail = [&report]() {
            const int code = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &code, sizeof code);
            ::_exit(127);
        };
        const rlimit bound{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_AS, &bound) != 0)
            fail();
        if (::setsid() < 0)
            fail();
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &defaults, nullptr);
        sigset_t empty;
        sigemptyset(&empty);
        ::sigprocmask(SIG_SETMASK, &empty, nullptr);
        const int input = ::open("/dev/null", O_RDONLY);
        const int nothing = ::open("/dev/null", O_WRONLY);
        if (input < 0 || nothing < 0)
            fail();
        if (::dup2(input, 0) < 0 || ::dup2(discardOutput ? nothing : outputFd, 1) < 0 || ::dup2(nothing, 2) < 0)
            fail();
        if (directory && ::chdir(directory) != 0)
            fail();
        // Every other descriptor but the report pipe, which exec closes.
        if (report[1] > 3)
            ::syscall(SYS_close_range, 3U, unsigned(report[1] - 1), 0U);
        ::syscall(SYS_close_range, unsigned(report[1] + 1), ~0U, 0U);
        ::execve(path, argv, envp);
        fail();
    }
    ::close(report[1]);
    int code = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == ssize_t(sizeof code)) {
        ::waitpid(child, nullptr, 0);
        return code ? code : ECHILD;
    }
    pid = child;
    return 0;
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const QString& program, const QStringList& arguments,
                                                  QString* error)
{
    return start(program, arguments, Options{}, error);
}

std::unique_ptr<ChildProcess> ChildProcess::start(const QString& program, const QStringList& arguments,
                                                  const Options& options, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::unique_ptr<ChildProcess>();
    };
    // The program would see an argument only up to its first NUL, silently
    // cut: such a call is refused rather than run with other words.
    for (const QString& argument : arguments) {
        if (argument.contains(QChar(u'\0')))
            return fail(QStringLiteral("An argument for %1 holds a NUL character").arg(program));
    }

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return fail(QStringLiteral("Could not make a pipe for %1: %2").arg(program, childSystemError(errno)));
    // Reads never block: the reader waits with poll and bounds every wait.
    const int readFlags = ::fcntl(output[0], F_GETFL);
    if (readFlags < 0 || ::fcntl(output[0], F_SETFL, readFlags | O_NONBLOCK) != 0) {
        const int code = errno;
        ::close(output[0]);
        ::close(output[1]);
        return fail(QStringLiteral("Could not make a pipe for %1: %2").arg(program, childSystemError(code)));
    }

    SpawnSetup setup;
    // The child's descriptors: 0 null, 1 the pipe (or null), 2 null, nothing else.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.discardOutput)
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&setup.actions, output[1], 1);
    const QByteArray directory = QFile::encodeName(options.workingDirectory);
    if (!options.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, directory.constData());
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
#endif
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &empty);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#else
    flags |= POSIX_SPAWN_SETPGROUP;
#endif
    posix_spawnattr_setflags(&setup.attributes, flags);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(path);
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    QHash<QString, QString> environment;
    if (options.wholeEnvironment) {
        environment = HelperEnvironment::current();
        for (auto it = options.environmentOverrides.cbegin(); it != options.environmentOverrides.cend(); ++it)
            environment.insert(it.key(), it.value());
    } else {
        environment = HelperEnvironment::sanitized(HelperEnvironment::current(), options.environmentOverrides);
    }
    std::vector<QByteArray> environmentStorage;
    environmentStorage.reserve(environment.size());
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        environmentStorage.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& item : environmentStorage)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: the path is used as given, never searched for.
    int result = options.addressSpaceLimit > 0
        ? forkWithAddressLimit(pid, path.constData(), argv.data(), envp.data(), output[1], options.discardOutput,
                               options.workingDirectory.isEmpty() ? nullptr : directory.constData(),
                               options.addressSpaceLimit)
        : ::posix_spawn(&pid, path.constData(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (result == 0 && pid < 2)
        result = ECHILD;
    ::close(output[1]);
    if (result != 0) {
        ::close(output[0]);
        return fail(QStringLiteral("Could not start %1: %2").arg(program, childSystemError(result)));
    }

    // The child is not reaped until this object does it, so its id stays
    // valid for the pidfd even if it has already ended.
    const int processFd = openProcessDescriptor(pid);
    const int cancelFd = ::eventfd(0, EFD_CLOEXEC);
    if (cancelFd < 0) {
        const int code = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(output[0]);
        if (processFd >= 0)
            ::close(processFd);
        return fail(QStringLiteral("Could not follow %1: %2").arg(program, childSystemError(code)));
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess(pid, output[0], processFd, cancelFd));
    if (options.followEnd)
        child->m_follower = std::thread([raw = child.get()] { raw->follow(); });
    return child;
}

ChildProcess::ChildProcess(qint64 pid, int outputFd, int processFd, int cancelFd)
    : m_pid(pid)
    , m_outputFd(outputFd)
    , m_processFd(processFd)
    , m_cancelFd(cancelFd)
{
}

ChildProcess::~ChildProcess()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_cancelFd, &one, sizeof one);
    if (m_follower.joinable())
        m_follower.join();
    ::close(m_cancelFd);
    ::close(m_outputFd);
    if (m_processFd >= 0)
        ::close(m_processFd);
}

void ChildProcess::follow()
{
    for (;;) {
        pollfd items[2] = {{m_cancelFd, POLLIN, 0}, {m_processFd, POLLIN, 0}};
        // A negative descriptor is skipped by poll: without a pidfd the loop
        // wakes a few times a second to look for the child's end.
        const int result = ::poll(items, 2, m_processFd >= 0 ? -1 : childProbeIntervalMs);
        if (result < 0 && errno != EINTR)
            return;
        if (items[0].revents != 0)
            return;
        if (reap(false))
            break;
    }
    std::lock_guard lock(m_handlerMutex);
    m_handled = true;
    if (m_handler)
        m_handler();
}

bool ChildProcess::reap(bool block)
{
    if (m_ended)
        return true;
    std::lock_guard lock(m_reapMutex);
    if (m_ended)
        return true;
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(static_cast<pid_t>(m_pid), &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    // ECHILD: someone else reaped it already; it has ended either way.
    if (result == static_cast<pid_t>(m_pid)) {
        m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        m_ended = true;
    } else if (result < 0 && errno == ECHILD) {
        // Reaped outside this object (the reapers here take turns, and the
        // last-resort thread only starts once the status is settled): no
        // status can be known.
        m_status = -1;
        m_ended = true;
    }
    return m_ended;
}

QByteArray ChildProcess::readOutput(int timeoutMs, qsizetype maxBytes)
{
    QByteArray data;
    if (pollOne(m_outputFd, POLLIN, timeoutMs) <= 0)
        return data;
    char buffer[4096];
    for (;;) {
        size_t wanted = sizeof buffer;
        if (maxBytes > 0)
            wanted = std::min<size_t>(wanted, size_t(maxBytes - data.size()));
        const ssize_t count = ::read(m_outputFd, buffer, wanted);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        data.append(buffer, count);
        if (maxBytes > 0 && data.size() >= maxBytes)
            break;
        if (pollOne(m_outputFd, POLLIN, 0) <= 0)
            break;
    }
    return data;
}

ChildProcess::OutputWait ChildProcess::waitForOutput(int wakeFd, qsizetype maxBytes)
{
    OutputWait answer;
    for (;;) {
        // Negative descriptors are skipped by poll: without a pidfd only the
        // end of the output tells that the child is gone.
        pollfd items[3] = {{m_outputFd, POLLIN, 0}, {wakeFd, POLLIN, 0}, {m_processFd, POLLIN, 0}};
        const int result = ::poll(items, 3, -1);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            answer.ended = true;
            return answer;
        }
        if (items[1].revents != 0) {
            answer.woken = true;
            return answer;
        }
        if (items[0].revents != 0) {
            char buffer[4096];
            for (;;) {
                size_t wanted = sizeof buffer;
                if (maxBytes > 0)
                    wanted = std::min<size_t>(wanted, size_t(maxBytes - answer.data.size()));
                const ssize_t count = ::read(m_outputFd, buffer, wanted);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    // End of file (or a pipe that cannot be read any more):
                    // what came before it is delivered first.
                    answer.ended = answer.data.isEmpty();
                    return answer;
                }
                if (count < 0)
                    break;
                answer.data.append(buffer, count);
                if (maxBytes > 0 && answer.data.size() >= maxBytes)
                    break;
            }
            if (!answer.data.isEmpty())
                return answer;
            continue;
        }
        if (items[2].revents != 0) {
            // The child is gone and the pipe holds nothing (poll looked at
            // both at once); a program it left behind may keep the pipe open.
            answer.ended = true;
            return answer;
        }
    }
}

bool ChildProcess::isRunning() const
{
    if (m_ended)
        return false;
    // Looks without reaping, so the follower still sees the end.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

std::optional<int> ChildProcess::exitStatus() const
{
    if (m_ended)
        return m_status;
    // Looks without reaping, so the follower still sees the end.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        // Reaped by the follower an instant ago, which is recording its
        // status now: wait that moment rather than answer "no status" for a
        // child that isRunning() already reports gone.
        if (errno == ECHILD && m_follower.joinable()) {
            for (int waited = 0; waited < 1000 && !m_ended; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m_ended ? std::optional<int>(m_status) : std::nullopt;
    }
    if (info.si_pid == 0)
        return std::nullopt;
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void ChildProcess::killGroup()
{
    // Until it is reaped the child holds its process-group id, so the id
    // cannot name someone else's group.
    if (!m_ended)
        ::kill(-static_cast<pid_t>(m_pid), SIGKILL);
}

void ChildProcess::requestTermination()
{
    if (!m_ended)
        ::kill(-static_cast<pid_t>(m_pid), SIGTERM);
}

void ChildProcess::setTerminationHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_handlerMutex);
    if (m_handled) {
        if (handler)
            handler();
        return;
    }
    m_handler = std::move(handler);
}

void ChildProcess::clearTerminationHandler()
{
    std::lock_guard lock(m_handlerMutex);
    m_handler = nullptr;
}

void ChildProcess::killGroupAndReap(int graceMs)
{
    if (m_ended)
        return;
    ::kill(-static_cast<pid_t>(m_pid), SIGKILL);
    constexpr int stepMs = 5;
    for (int waited = 0;; waited += stepMs) {
        if (reap(false))
            return;
        if (waited >= graceMs)
            break;
        if (m_processFd >= 0)
            pollOne(m_processFd, POLLIN, stepMs);
        else
            ::usleep(stepMs * 1000);
    }
    // Still not gone (stuck in the kernel): a background thread reaps it
    // whenever it ends, so the caller never blocks and no zombie stays.
    // The status is settled under the reapers' lock before the thread
    // starts, so a reaper that finds the child already gone sees it ended
    // and keeps this status rather than writing "unknown" over it.
    const pid_t pid = static_cast<pid_t>(m_pid);
    {
        std::lock_guard lock(m_reapMutex);
        if (m_ended)
            return;
        m_status = 128 + SIGKILL;
        m_ended = true;
    }
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void ChildProcess::terminate(int graceMs)
{
    if (m_ended)
        return;
    ::kill(static_cast<pid_t>(m_pid), SIGTERM);
    if (m_processFd >= 0) {
        pollOne(m_processFd, POLLIN, graceMs);
    } else {
        for (int waited = 0; waited < graceMs && isRunning(); waited += 10)
            ::usleep(10 * 1000);
    }
    if (isRunning())
        ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    reap(true);
}

} // namespace pierlane
