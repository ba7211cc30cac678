#include "agents/TokenUsageFiles.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace pierlane {

namespace tokenUsageVolumes {

bool isLocalType(long type)
{
    // The kernel's magic numbers of file systems whose data lives elsewhere.
    static constexpr std::array<unsigned long, 16> remote{
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x01021997, // 9P
        0x65735546, // FUSE (sshfs, rclone and other user-space mounts)
        0x73757245, // Coda
        0x5346414F, // AFS
        0x6B414653, // kAFS
        0x00C36400, // Ceph
        0x564C,     // NCP
        0x47504653, // GPFS
        0x7461636F, // OCFS2
        0x01161970, // GFS2
        0x0BD00BD0, // Lustre
        0x013111A8, // IBRIX
    };
    const unsigned long value = static_cast<unsigned long>(type) & 0xFFFFFFFFul;
    for (unsigned long magic : remote) {
        if (value == magic)
            return false;
    }
    return true;
}

bool isLocal(int fd)
{
    struct statfs info {};
    if (fstatfs(fd, &info) != 0)
        return false;
    return isLocalType(static_cast<long>(info.f_type));
}

} // namespace tokenUsageVolumes

namespace tokenUsageFiles {

bool hasLogExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that is only an extension (".jsonl") is hidden and has none.
    return dot > 0 && !name.startsWith(QLatin1Char('.')) && name.mid(dot + 1).toLower() == QLatin1String("jsonl");
}

int openLogAt(int folder, const char* name)
{
    int fd = -1;
    do {
        fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

qint64 readAt(int fd, char* buffer, qint64 size, quint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size_t(size - done), off_t(offset + quint64(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

QString fileIdentity(dev_t device, ino_t inode)
{
    return QString::number(quint64(device)) + QLatin1Char(':') + QString::number(quint64(inode));
}

} // namespace tokenUsageFiles

} // namespace pierlane
