/*
 * Closes owned descriptors and pushes whole buffers through write(2), looping until no byte is
 * left.
 */
#include "foundation/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace pierlane {

void OwnedDescriptor::reset(int fd)
{
    // The old descriptor is closed before the new number is stored, so fd must not be the one
    // already held.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

} // namespace pierlane

namespace pierlane::FileDescriptor {

bool writeAll(int fd, const QByteArray& bytes, int* error)
{
    return writeAll(fd, bytes.constData(), bytes.size(), error);
}

bool writeAll(int fd, const char* data, qsizetype size, int* error)
{
    qsizetype left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A zero return sets no errno, so EIO stands in for it.
            if (error)
                *error = written < 0 ? errno : EIO;
            return false;
        }
        if (written == 0) {
            // Nothing written for a non-empty request would loop for ever.
            if (error)
                *error = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace pierlane::FileDescriptor
