#include "foundation/AtomicFile.h"

#include "foundation/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
bool syncFolder(const QString& folder, int* error)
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

FileStatus finishWithFolderSync(const QString& finalPath)
{
    int error = 0;
    if (!syncFolder(folderOf(finalPath), &error))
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

namespace AtomicFile {

FileStatus write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    QByteArray pattern = native(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".pierlane-XXXXXX"));
    // mkostemp creates the file exclusively with mode 0600.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return FileStatus::failure(QStringLiteral("Could not create a temporary file in %1: %2").arg(folder, systemError(errno)));
    const QByteArray tempPath = pattern;

    auto abandon = [&](const QString& step, int error) {
        ::unlink(tempPath.constData());
        return FileStatus::failure(QStringLiteral("Could not %1 %2: %3").arg(step, path, systemError(error)));
    };

    int error = 0;
    if (!FileDescriptor::writeAll(fd, bytes, &error)) {
        ::close(fd);
        return abandon(QStringLiteral("write"), error);
    }
    if (::fsync(fd) != 0) {
        error = errno;
        ::close(fd);
        return abandon(QStringLiteral("flush"), error);
    }
    if (::close(fd) != 0)
        return abandon(QStringLiteral("finish writing"), errno);
    if (::rename(tempPath.constData(), native(path).constData()) != 0)
        return abandon(QStringLiteral("replace"), errno);
    return finishWithFolderSync(path);
}

FileStatus publishNoReplace(const QString& tempPath, const QString& finalPath)
{
    return moveWithoutReplacing(tempPath, finalPath, "publish");
}

FileStatus moveAsideNoReplace(const QString& path, const QString& newPath)
{
    return moveWithoutReplacing(path, newPath, "move");
}

} // namespace AtomicFile
} // namespace pierlane
