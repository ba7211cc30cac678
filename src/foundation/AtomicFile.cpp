#include "foundation/AtomicFile.h"

#include "foundation/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

QString systemError(int code)
{
    return qt_error_string(code);
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Flushes a folder's entries so that a rename or link in it survives a crash.
// Filesystems that cannot flush a folder answer EINVAL; that is not an error.
bool syncFolderEntries(const QString& folder, int* error)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    int result = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    if (result != 0 && saved != EINVAL) {
        *error = saved;
        return false;
    }
    return true;
}

constexpr const char* temporarySuffix = ".pierlane-";
// Each attempt is lost only when a clearing takes the fresh file in the
// instant between its creation and its lock; a busy machine that preempts
// the writer right there can lose a few in a row, so there are plenty.
constexpr int temporaryLockAttempts = 64;

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The six letters or digits mkostemp puts in place of "XXXXXX".
constexpr qsizetype randomLength = 6;

bool endsInRandomPart(QByteArrayView name)
{
    if (name.size() < randomLength)
        return false;
    for (qsizetype i = name.size() - randomLength; i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// ".<name>.pierlane-XXXXXX": a dot, a name of at least one byte, the suffix
// and the six letters or digits mkostemp fills in.
bool isTemporaryNameBytes(QByteArrayView name)
{
    const qsizetype suffixLength = qsizetype(std::strlen(temporarySuffix));
    if (name.size() < 2 + suffixLength + randomLength || !name.startsWith('.'))
        return false;
    const qsizetype suffixAt = name.size() - randomLength - suffixLength;
    return name.sliced(suffixAt, suffixLength) == QByteArrayView(temporarySuffix) && endsInRandomPart(name);
}

// Whether `path` (not followed when a link) is still the file open as `fd`.
bool temporaryStillNamed(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && sameInode(opened, named);
}

FileStatus finishWithFolderSync(const QString& finalPath)
{
    int error = 0;
    if (!syncFolderEntries(folderOf(finalPath), &error))
        return FileStatus::failure(QStringLiteral("Could not flush the folder of %1: %2").arg(finalPath, systemError(error)));
    return FileStatus::success();
}

// Renames without replacing. Returns 0 or the errno value; falls back to
// link-then-unlink when the filesystem does not support RENAME_NOREPLACE.
int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return error; // folders cannot be hard-linked
    // link() never replaces an existing name; on Linux it links a symbolic
    // link itself rather than its target.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    if (::unlink(source.constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(target.constData());
        return unlinkError;
    }
    return 0;
}

FileStatus moveWithoutReplacing(const QString& from, const QString& to, const char* what)
{
    const int error = renameNoReplace(from, to);
    if (error == EEXIST)
        return FileStatus::failure(QStringLiteral("%1 already exists").arg(to), true);
    if (error != 0)
        return FileStatus::failure(QStringLiteral("Could not %1 %2 to %3: %4")
                                       .arg(QString::fromLatin1(what), from, to, systemError(error)));
    return finishWithFolderSync(to);
}

} // namespace

namespace {

// write() and writeNew(): the same private temporary file, given its final
// name by a rename that replaces or by one that never does.
FileStatus writeThroughTemporary(const QString& path, const QByteArray& bytes, bool replace)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    QByteArray tempPath =
        native(folder + QStringLiteral("/.") + target.fileName() + QLatin1String(temporarySuffix) + QStringLiteral("XXXXXX"));
    const int fd = AtomicFile::createLockedTemporary(tempPath);
    if (fd < 0)
        return FileStatus::failure(
            QStringLiteral("Could not create a temporary file in %1: %2").arg(folder, systemError(errno)));

    auto abandon = [&](const QString& step, int error) {
        ::unlink(tempPath.constData());
        ::close(fd);
        return FileStatus::failure(QStringLiteral("Could not %1 %2: %3").arg(step, path, systemError(error)));
    };

    int error = 0;
    if (!FileDescriptor::writeAll(fd, bytes, &error))
        return abandon(QStringLiteral("write"), error);
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("flush"), errno);
    if (replace) {
        if (::rename(tempPath.constData(), native(path).constData()) != 0)
            return abandon(QStringLiteral("replace"), errno);
    } else {
        error = renameNoReplace(QFile::decodeName(tempPath), path);
        if (error == EEXIST) {
            ::unlink(tempPath.constData());
            ::close(fd);
            return FileStatus::failure(QStringLiteral("%1 already exists").arg(path), true);
        }
        if (error != 0)
            return abandon(QStringLiteral("create"), error);
    }
    // The content reached the disk with fsync above; closing only lets go of
    // the descriptor and its lock, and the file already has its final name.
    ::close(fd);
    return finishWithFolderSync(path);
}

} // namespace

namespace AtomicFile {

int createLockedTemporary(QByteArray& path)
{
    const QByteArray templateName = path;
    for (int attempt = 0; attempt < temporaryLockAttempts; ++attempt) {
        path = templateName;
        // mkostemp creates the file exclusively with mode 0600.
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // Held until the file has its final name: a clearing of stale
        // temporary files leaves a locked one alone. Should a clearing have
        // taken the fresh file in the instant before the lock, start again
        // under a new name. A filesystem without locks leaves the file
        // unlocked; clearing needs the lock too, so it never takes that one.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!taken && temporaryStillNamed(fd, path))
            return fd;
        ::close(fd);
        ::unlink(path.constData()); // harmless when already gone
    }
    path = templateName;
    errno = EAGAIN;
    return -1;
}

FileStatus write(const QString& path, const QByteArray& bytes)
{
    return writeThroughTemporary(path, bytes, true);
}

FileStatus writeNew(const QString& path, const QByteArray& bytes)
{
    return writeThroughTemporary(path, bytes, false);
}

bool isTemporaryName(const QString& fileName)
{
    return isTemporaryNameBytes(native(fileName));
}

namespace {

// Clears the stale temporary files of the folder open as `folderFd` (taken
// over and closed) whose names `isCandidate` accepts and that were last
// written to before `writtenBefore` (seconds since the epoch; 0: any time).
int removeStaleTemporariesAt(int folderFd, const std::function<bool(QByteArrayView)>& isCandidate,
                             std::time_t writtenBefore = 0)
{
    DIR* listing = ::fdopendir(folderFd);
    if (!listing) {
        ::close(folderFd);
        return 0;
    }
    QList<QByteArray> candidates;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (isCandidate(name))
            candidates.append(name);
    }

    int removed = 0;
    for (const QByteArray& name : std::as_const(candidates)) {
        struct stat info {};
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Only what write() makes: a regular file of this user. Links (never
        // followed), folders and other kinds of entries are not ours.
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (writtenBefore != 0 && info.st_mtime >= writtenBefore)
            continue;
        const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        // A free lock means its writer is gone; the name must still be the
        // file that was locked.
        if (::fstat(fd, &opened) == 0 && sameInode(opened, info) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat current {};
            if (::fstatat(folderFd, name.constData(), &current, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(current, opened)
                && ::unlinkat(folderFd, name.constData(), 0) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

} // namespace

int removeStaleTemporaries(const QString& folder) { return removeStaleTemporaries(folder, {}); }

int removeStaleTemporaries(const QString& folder, const QStringList& subfolders)
{
    // Every step works relative to the folder's descriptor, so the entries
    // looked at are the ones removed even if the folder's path changes.
    const int folderFd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    int removed = 0;
    for (const QString& name : subfolders) {
        // One name inside the folder; a link there is never followed.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const int subfolderFd =
            ::openat(folderFd, native(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (subfolderFd >= 0)
            removed += removeStaleTemporariesAt(subfolderFd, isTemporaryNameBytes);
    }
    return removed + removeStaleTemporariesAt(folderFd, isTemporaryNameBytes);
}

int removeStaleStaging(const QString& folder, QByteArrayView prefix, std::chrono::seconds quiet)
{
    const int folderFd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || prefix.isEmpty()) {
        if (folderFd >= 0)
            ::close(folderFd);
        return 0;
    }
    const auto isStaging = [prefix](QByteArrayView name) {
        return name.size() == prefix.size() + randomLength && name.startsWith(prefix) && endsInRandomPart(name);
    };
    return removeStaleTemporariesAt(folderFd, isStaging, std::time(nullptr) - std::time_t(quiet.count()));
}

FileStatus publishNoReplace(const QString& tempPath, const QString& finalPath)
{
    return moveWithoutReplacing(tempPath, finalPath, "publish");
}

FileStatus copyExclusively(const QString& source, const QString& target)
{
    OwnedDescriptor from(::open(native(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!from.isOpen())
        return FileStatus::failure(QStringLiteral("Could not open %1: %2").arg(source, systemError(errno)));
    struct stat info {};
    if (::fstat(from.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileStatus::failure(QStringLiteral("%1 is not a regular file").arg(source));
    const QByteArray targetPath = native(target);
    OwnedDescriptor to(
        ::open(targetPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));
    if (!to.isOpen()) {
        const int error = errno;
        if (error == EEXIST)
            return FileStatus::failure(QStringLiteral("%1 already exists").arg(target), true);
        return FileStatus::failure(QStringLiteral("Could not create %1: %2").arg(target, systemError(error)));
    }
    auto abandon = [&](const QString& step, int error) {
        to.reset();
        ::unlink(targetPath.constData());
        return FileStatus::failure(QStringLiteral("Could not %1 %2: %3").arg(step, target, systemError(error)));
    };
    constexpr qsizetype bufferSize = 1024 * 1024;
    QByteArray buffer(bufferSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(from.get(), buffer.data(), size_t(bufferSize));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return abandon(QStringLiteral("read the source of"), errno);
        }
        if (count == 0)
            break;
        int error = 0;
        if (!FileDescriptor::writeAll(to.get(), buffer.constData(), count, &error))
            return abandon(QStringLiteral("write"), error);
    }
    if (::fsync(to.get()) != 0)
        return abandon(QStringLiteral("flush"), errno);
    // The data reached the disk with fsync above; the owners close both
    // files.
    return FileStatus::success();
}

FileStatus syncFolder(const QString& folder)
{
    int error = 0;
    if (!syncFolderEntries(folder, &error))
        return FileStatus::failure(QStringLiteral("Could not flush the folder %1: %2").arg(folder, systemError(error)));
    return FileStatus::success();
}

FileStatus moveAsideNoReplace(const QString& path, const QString& newPath)
{
    return moveWithoutReplacing(path, newPath, "move");
}

} // namespace AtomicFile
} // namespace pierlane
