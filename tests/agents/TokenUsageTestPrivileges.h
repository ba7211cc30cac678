#pragma once

// Runs a piece of a test as a user who lacks the rights the test took away.

#include <QByteArray>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace pierlane::tokenUsageTest {

// Runs `work` as a user without the right to read what the test locked away:
// the test runs as root on the build machines, and root reads any folder, so
// there `work` runs in a child process that has dropped to the unprivileged
// "nobody" user. Answers what `work` answered.
inline QByteArray asUnprivileged(const std::function<QByteArray()>& work)
{
    if (::geteuid() != 0)
        return work();
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray answer = "could not drop privileges";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)
            answer = work();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

} // namespace pierlane::tokenUsageTest
