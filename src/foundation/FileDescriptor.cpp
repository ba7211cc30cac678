#include "foundation/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace pierlane {

void OwnedDescriptor::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

} // namespace pierlane

namespace pierlane::FileDescriptor {

bool writeAll(int fd, const QByteArray& bytes, int* error)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = errno;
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
