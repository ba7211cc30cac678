#include "support/FeedbackAttachment.h"

#include "foundation/AtomicFile.h"
#include "foundation/TaskCancellation.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

FeedbackAttachmentCreated FeedbackAttachment::create(const FeedbackDiagnosticReport& report,
                                                       const QString& temporaryFolder,
                                                       const TaskCancellation* cancellation)
{
    if (wasCancelled(cancellation))
        return {std::nullopt, QString(), true};
    const QByteArray bytes = report.text.toUtf8();
    if (bytes.size() > FeedbackDiagnostics::maximumBytes)
        return {std::nullopt, QStringLiteral("out of space"), false};

    const QString name = folderPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    FeedbackAttachment attachment{QDir(temporaryFolder).filePath(name), QString()};
    attachment.file = QDir(attachment.directory).filePath(fileName);
    const QByteArray folder = QFile::encodeName(attachment.directory);
    // No missing parent is made; the mode is set again below, since the
    // umask may have taken bits away.
    if (::mkdir(folder.constData(), 0700) != 0)
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(errno)), false};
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

} // namespace pierlane
