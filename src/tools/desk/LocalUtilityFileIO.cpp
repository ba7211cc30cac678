#include "tools/desk/LocalUtilityFileIO.h"

#include "foundation/AtomicFile.h"
#include "foundation/FileDescriptor.h"
#include "foundation/TaskCancellation.h"
#include "platform/MessageDigests.h"
#include "tools/desk/LocalUtilityService.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace pierlane::LocalUtilityFileIO {

namespace {

bool isCancelled(const TaskCancellation* cancellation)
{
    return cancellation && cancellation->isCancelled();
}

QString systemDescription(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Lower case, trimmed; empty or exactly 64 hexadecimal digits.
std::optional<QString> normalisedDigest(const QString& expected)
{
    const QString digest = LocalUtilityService::trimmed(expected).toLower();
    if (digest.isEmpty())
        return digest;
    if (digest.toUtf8().size() != 64)
        return std::nullopt;
    for (QChar c : digest)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    return digest;
}

// Nothing when `file` may be read; otherwise why not.
std::optional<LocalUtilityOutcome> requireLocalFile(const QUrl& file, const FileSystemTypeReader& fileSystemType)
{
    if (!file.isLocalFile())
        return LocalUtilityOutcome(LocalUtilityError::localFileRequired);
    const QByteArray path = QFile::encodeName(file.toLocalFile());
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return LocalUtilityOutcome::fileSystem(systemDescription(errno));
    if (S_ISLNK(info.st_mode) || !S_ISREG(info.st_mode))
        return LocalUtilityOutcome(LocalUtilityError::localFileRequired);
    const auto type = fileSystemType(path);
    if (!type || !isLocalFileSystemType(*type))
        return LocalUtilityOutcome(LocalUtilityError::localFileRequired);
    // No cloud items here: nothing on this system downloads on demand
    // behind a regular file's name except through FUSE, refused above.
    return std::nullopt;
}

QString hexDigest(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

} // namespace

bool isLocalFileSystemType(qint64 type)
{
    // The statfs magic numbers of the disk and memory file systems.
    switch (quint32(type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
    case 0xCA451A4E: // bcachefs
    case 0x52654973: // reiserfs
    case 0x3153464A: // jfs
    case 0x3434:     // nilfs
    case 0x4D44:     // vfat
    case 0x2011BAB0: // exfat
    case 0x5346544E: // ntfs
    case 0x7366746E: // ntfs3
    case 0x4244:     // hfs
    case 0x482B:     // hfsplus
    case 0x9660:     // iso9660
    case 0x15013346: // udf
    case 0x73717368: // squashfs
    case 0xE0F5E1E2: // erofs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x794C7630: // overlayfs
        return true;
    default:
        // nfs 0x6969, smb 0x517B, cifs 0xFF534D42, smb2 0xFE534D42, 9p
        // 0x01021997, ceph 0x00C36400, afs, coda, fuse 0x65735546 and
        // everything unknown.
        return false;
    }
}

std::optional<qint64> statfsType(const QByteArray& path)
{
    struct statfs info {};
    if (::statfs(path.constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_type);
}

LocalUtilityOutcome checksum(const QUrl& file, const QString& expected, qint64 limit, MessageDigests& digests,
    const TaskCancellation* cancellation, const FileSystemTypeReader& fileSystemType)
{
    if (isCancelled(cancellation))
        return LocalUtilityOutcome::cancelled();
    // The digest is judged before anything about the file is looked at.
    const auto digest = normalisedDigest(expected);
    if (!digest)
        return LocalUtilityError::invalidDigest;
    if (limit < 1 || limit > LocalUtilityLimits::fileBytes)
        return LocalUtilityError::fileLimit;
    if (auto refusal = requireLocalFile(file, fileSystemType))
        return *refusal;

    const QByteArray path = QFile::encodeName(file.toLocalFile());
    // Non-blocking, so that a FIFO put in the file's place since the check
    // cannot hang the worker; no-follow, so that a link put there is refused.
    OwnedDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd.isOpen())
        return LocalUtilityError::readFailed;
    struct stat first {};
    if (::fstat(fd.get(), &first) != 0 || !S_ISREG(first.st_mode))
        return LocalUtilityError::localFileRequired;
    if (first.st_size > limit)
        return LocalUtilityError::fileLimit;

    const std::unique_ptr<MessageDigest> hash = digests.createSha256();
    if (!hash)
        return LocalUtilityError::readFailed;
    QByteArray buffer(LocalUtilityLimits::readStepBytes, '\0');
    qint64 count = 0;
    for (;;) {
        if (isCancelled(cancellation))
            return LocalUtilityOutcome::cancelled();
        const ssize_t n = ::read(fd.get(), buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LocalUtilityError::readFailed;
        }
        if (n == 0)
            break;
        if (limit - count < n)
            return LocalUtilityError::fileLimit;
        count += n;
        hash->addData(buffer.constData(), n);
    }
    struct stat last {};
    if (::fstat(fd.get(), &last) != 0 || last.st_size != first.st_size || count != first.st_size
        || !sameTime(last.st_mtim, first.st_mtim) || !sameTime(last.st_ctim, first.st_ctim))
        return LocalUtilityError::fileChanged;
    if (isCancelled(cancellation))
        return LocalUtilityOutcome::cancelled();

    const QByteArray value = hash->result();
    if (value.isEmpty())
        return LocalUtilityError::readFailed;
    const QString text = hexDigest(value);
    if (digest->isEmpty())
        return LocalUtilityResult{text, QStringLiteral("SHA-256 calculated from %1 bytes.").arg(count), false};
    if (*digest == text)
        return LocalUtilityResult{text, QStringLiteral("Matches the expected SHA-256 digest."), false};
    return LocalUtilityResult{text, QStringLiteral("Does not match the expected SHA-256 digest."), true};
}

std::optional<LocalUtilityOutcome> save(const QString& text, const QUrl& destination,
    const TaskCancellation* cancellation, const FileSystemTypeReader& fileSystemType)
{
    const QByteArray bytes = text.toUtf8();
    if (!destination.isLocalFile() || bytes.size() > LocalUtilityLimits::savedTextBytes)
        return LocalUtilityOutcome(LocalUtilityError::saveFailed);
    const QString target = destination.toLocalFile();
    const QString folder = QFileInfo(target).path();
    errno = 0;
    const auto type = fileSystemType(QFile::encodeName(folder));
    if (!type) {
        if (errno != 0)
            return LocalUtilityOutcome::fileSystem(systemDescription(errno));
        return LocalUtilityOutcome(LocalUtilityError::saveFailed);
    }
    if (!isLocalFileSystemType(*type))
        return LocalUtilityOutcome(LocalUtilityError::saveFailed);

    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.pierlane-utility-XXXXXX"));
    OwnedDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isOpen())
        return LocalUtilityOutcome(LocalUtilityError::saveFailed);
    // Whatever happens after this point, the temporary name goes: removed on
    // a refusal, renamed to the destination on success.
    struct RemoveTemporary {
        const QByteArray& path;
        bool published = false;
        ~RemoveTemporary()
        {
            if (!published)
                ::unlink(path.constData());
        }
    } removeTemporary{temporary};

    qsizetype written = 0;
    while (written < bytes.size()) {
        if (isCancelled(cancellation))
            return LocalUtilityOutcome::cancelled();
        const ssize_t n = ::write(fd.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return LocalUtilityOutcome(LocalUtilityError::saveFailed);
        written += n;
    }
    if (::fsync(fd.get()) != 0)
        return LocalUtilityOutcome(LocalUtilityError::saveFailed);
    if (isCancelled(cancellation))
        return LocalUtilityOutcome::cancelled();
    // Never replaces: an existing name, a link included, fails.
    const FileStatus published = AtomicFile::publishNoReplace(QFile::decodeName(temporary), target);
    if (!published)
        return LocalUtilityOutcome(LocalUtilityError::saveFailed);
    removeTemporary.published = true;
    return std::nullopt;
}

} // namespace pierlane::LocalUtilityFileIO
