/*
 * Takes an exclusive flock() on a file without waiting and reports locked, busy or unavailable.
 * The open descriptor carries the lock: one object owns it, a move hands it on, and release() or
 * the destructor gives it up. The file stays on disk afterwards, so its presence does not mean
 * that the lock is held.
 */
#include "platform/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pierlane {

namespace {

QString lockSystemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

} // namespace

FileLock FileLock::tryExclusive(const QString& path)
{
    // Without O_CLOEXEC a program started from here could inherit the descriptor and keep the lock
    // after this process ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int code = errno;
        return FileLock(-1, Status::unavailable,
                        QStringLiteral("The lock file %1 could not be opened: %2").arg(path, lockSystemError(code)));
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first because close() may overwrite errno.
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return FileLock(-1, Status::busy, QStringLiteral("The lock file %1 is held by another process").arg(path));
        return FileLock(-1, Status::unavailable,
                        QStringLiteral("The lock file %1 could not be locked: %2").arg(path, lockSystemError(code)));
    }
    return FileLock(fd, Status::locked, {});
}

FileLock::FileLock(int fd, Status status, QString error)
    : m_fd(fd)
    , m_status(status)
    , m_error(std::move(error))
{
}

// The source is left with -1, so its destructor does not close the descriptor now owned here.
FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_status(std::exchange(other.m_status, Status::unavailable))
    , m_error(std::move(other.m_error))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        // Frees the lock held so far; overwriting m_fd first would leak it.
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_status = std::exchange(other.m_status, Status::unavailable);
        m_error = std::move(other.m_error);
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace pierlane
