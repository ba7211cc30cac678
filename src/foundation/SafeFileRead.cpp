/*
 * Reads whole files through a descriptor opened without blocking, and checks kind and size on that
 * descriptor before reading a byte. readRegularFile reports refusals as text and leaves its loop
 * to readToEnd; readBounded runs its own loop, answers with a status and can be cancelled. Both
 * loops compare the running total with the limit before appending, because the size from fstat may
 * be outdated by then.
 */
#include "foundation/SafeFileRead.h"

#include "foundation/FileDescriptor.h"
#include "foundation/TaskCancellation.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane::SafeFileRead {

namespace {

std::optional<QByteArray> refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error)
{
    const OwnedDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        // Saved before the message is built, since later calls may change errno.
        const int code = errno;
        // O_NOFOLLOW makes open fail with ELOOP for a link at the final name; links among the
        // parent folders are still followed.
        if (code == ELOOP)
            return refuse(error, QStringLiteral("%1 is a symbolic link").arg(path));
        return refuse(error, QStringLiteral("Could not open %1: %2").arg(path, qt_error_string(code)));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return refuse(error, QStringLiteral("Could not examine %1: %2").arg(path, qt_error_string(errno)));
    if (!S_ISREG(info.st_mode))
        return refuse(error, QStringLiteral("%1 is not a regular file").arg(path));
    if (info.st_size > maxBytes)
        return refuse(error, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes));

    // Read until the end, but never more than the limit: the file may grow
    // between fstat and the last read.
    QByteArray bytes;
    int code = 0;
    switch (readToEnd(fd.get(), maxBytes, info.st_size, bytes, code)) {
    case DescriptorRead::read:
        break;
    case DescriptorRead::tooLarge:
        return refuse(error, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes));
    case DescriptorRead::failed:
        return refuse(error, QStringLiteral("Could not read %1: %2").arg(path, qt_error_string(code)));
    }
    return bytes;
}

DescriptorRead readToEnd(int fd, qint64 maxBytes, qint64 expectedSize, QByteArray& bytes, int& error)
{
    // After failed or tooLarge, `bytes` keeps the chunks read so far, so callers must go by the
    // result.
    bytes.clear();
    if (expectedSize > 0)
        bytes.reserve(qsizetype(qMin(expectedSize, maxBytes)));
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return DescriptorRead::failed;
        }
        if (count == 0)
            return DescriptorRead::read;
        // With a limit of 20000 and 16384 bytes held, a read of 3616 still fits and one of 3617 is
        // refused.
        if (bytes.size() + count > maxBytes)
            return DescriptorRead::tooLarge;
        bytes.append(buffer, count);
    }
}

BoundedRead readBounded(const QString& path, qint64 limit, QByteArray& bytes, const TaskCancellation* cancellation)
{
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return BoundedRead::unopenable;
    const OwnedDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen())
        return BoundedRead::unopenable;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return BoundedRead::notRegular;
    // Decided by the reported size alone, so a file that reports 0 yet has content, as many under
    // /proc do, ends here unread.
    if (info.st_size <= 0)
        return BoundedRead::empty;
    if (info.st_size > limit)
        return BoundedRead::tooLarge;
    bytes.reserve(qsizetype(info.st_size));
    QByteArray chunk(qsizetype(boundedReadChunk), '\0');
    for (;;) {
        // Also asked before the read that finds the end, so a late cancellation discards even
        // complete content.
        if (cancellation && cancellation->isCancelled()) {
            bytes.clear();
            return BoundedRead::cancelled;
        }
        const ssize_t n = ::read(fd.get(), chunk.data(), size_t(chunk.size()));
        if (n == 0)
            return BoundedRead::read;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return BoundedRead::failed;
        }
        // The total never exceeds the limit, so this difference cannot go negative, and no sum can
        // overflow: with a limit of 100000 and 65536 held, 34464 bytes remain.
        if (qint64(n) > limit - qint64(bytes.size())) {
            bytes.clear();
            return BoundedRead::tooLarge;
        }
        bytes.append(chunk.constData(), qsizetype(n));
    }
}

} // namespace pierlane::SafeFileRead
