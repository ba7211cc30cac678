/*
 * Makes, removes and sweeps up the private folders that carry a diagnostic report to a mail
 * program. create() undoes its own work when a later step fails, remove() takes back one known
 * folder, and sweepAbandoned() finds leftovers by the name create() gives them. The name format is
 * therefore shared: a change to it in create() must also be made in isAttachmentFolderName().
 */
#include "support/FeedbackAttachment.h"

#include "foundation/AtomicFile.h"
#include "foundation/TaskCancellation.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

FeedbackAttachmentCreated FeedbackAttachment::create(const FeedbackDiagnosticReport& report,
                                                       const QString& temporaryFolder,
                                                       const TaskCancellation* cancellation)
{
    // Cancellation is looked at here only; once the folder is begun, the work runs to its end.
    if (wasCancelled(cancellation))
        return {std::nullopt, QString(), true};
    const QByteArray bytes = report.text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: an "é" takes two of them.
    if (bytes.size() > FeedbackDiagnostics::maximumBytes)
        return {std::nullopt, QStringLiteral("out of space"), false};

    // A fresh identifier gives a new name on every call, and mkdir fails on a name that exists, so
    // a folder already there is never taken over.
    const QString name = folderPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    FeedbackAttachment attachment{QDir(temporaryFolder).filePath(name), QString()};
    attachment.file = QDir(attachment.directory).filePath(fileName);
    const QByteArray folder = QFile::encodeName(attachment.directory);
    // No missing parent is made; the mode is set again below, since the
    // umask may have taken bits away.
    if (::mkdir(folder.constData(), 0700) != 0)
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(errno)), false};
    // The mode is set through a descriptor opened with O_NOFOLLOW, so a link put in the folder's
    // place makes the open fail instead of having its target changed.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool privateFolder = fd >= 0 && ::fchmod(fd, 0700) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!privateFolder) {
        attachment.remove();
        return {std::nullopt, QStringLiteral("the folder could not be made private"), false};
    }

    // The file is made with mode 0600 from the start and renamed into place.
    const FileStatus written = AtomicFile::writeNew(attachment.file, bytes);
    if (!written || ::chmod(QFile::encodeName(attachment.file).constData(), 0600) != 0) {
        const QString error = written ? QString::fromLocal8Bit(std::strerror(errno)) : written.error;
        attachment.remove();
        return {std::nullopt, error, false};
    }
    return {attachment, QString(), false};
}

void FeedbackAttachment::remove() const
{
    // A default-constructed attachment names no folder, and there is nothing to remove.
    if (directory.isEmpty())
        return;
    const QByteArray folder = QFile::encodeName(directory);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return; // gone, or not a folder of ours any more (a link in its place)
    ::unlinkat(fd, QFile::encodeName(fileName).constData(), 0);
    ::close(fd);
    // Removes the folder only when it is empty; a link is never followed.
    ::rmdir(folder.constData());
}

namespace {

// create()'s names: the prefix and an identifier in upper case.
bool isAttachmentFolderName(const QString& name)
{
    if (!name.startsWith(FeedbackAttachment::folderPrefix))
        return false;
    const QString id = name.mid(FeedbackAttachment::folderPrefix.size());
    // The 36 characters are 32 hexadecimal digits and 4 hyphens. QUuid also reads lower case, so
    // the comparison with the upper-case form turns away names create() would not make.
    return id.size() == 36 && !QUuid::fromString(id).isNull() && id == id.toUpper();
}

} // namespace

int FeedbackAttachment::sweepAbandoned(const QString& temporaryFolder, std::chrono::seconds olderThan)
{
    const int parent = ::open(QFile::encodeName(temporaryFolder).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return 0;
    // closedir() closes the descriptor it was given, so the listing gets a duplicate and `parent`
    // stays open for the calls relative to it.
    DIR* listing = ::fdopendir(::dup(parent));
    if (!listing) {
        ::close(parent);
        return 0;
    }
    const std::time_t now = std::time(nullptr);
    const QByteArray file = QFile::encodeName(fileName);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!isAttachmentFolderName(name))
            continue;
        const int folder = ::openat(parent, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue; // a link, or no folder
        struct stat info {};
        struct stat inside {};
        bool quiet = ::fstat(folder, &info) == 0 && info.st_uid == ::geteuid()
                     && now - info.st_mtime >= olderThan.count();
        // Writing to an existing file does not change its folder's time, so the file's own time is
        // checked too. With a limit of 3600 seconds, a folder unchanged for 7200 whose file was
        // written 60 seconds ago stays.
        if (quiet && ::fstatat(folder, file.constData(), &inside, AT_SYMLINK_NOFOLLOW) == 0)
            quiet = now - inside.st_mtime >= olderThan.count();
        if (quiet) {
            ::unlinkat(folder, file.constData(), 0);
            // A folder that holds anything else cannot be removed this way, and it is not counted.
            if (::unlinkat(parent, entry->d_name, AT_REMOVEDIR) == 0)
                ++removed;
        }
        ::close(folder);
    }
    ::closedir(listing);
    ::close(parent);
    return removed;
}

} // namespace pierlane
