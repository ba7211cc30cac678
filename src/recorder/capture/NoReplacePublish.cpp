#include "recorder/capture/NoReplacePublish.h"

#include "foundation/AtomicFile.h"
#include "foundation/FileDescriptor.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingFailure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane::NoReplacePublish {

int hardLink(const QString& source, const QString& target)
{
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData());
}

void copyExclusively(const QString& source, const QString& target)
{
    const FileStatus status = AtomicFile::copyExclusively(source, target);
    if (status.alreadyExists)
        throw Exists();
    if (!status)
        throw RecordingException(RecordingError::save());
}

QString pathExtension(const QString& fileName)
{
    const QString name = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

QString withoutPathExtension(const QString& path)
{
    const QString extension = pathExtension(path);
    if (extension.isEmpty())
        return path;
    return path.left(path.size() - extension.size() - 1);
}

QString numberedCandidate(const QString& preferred, int number)
{
    if (number == 0)
        return preferred;
    const QString extension = pathExtension(preferred);
    const QString stem = withoutPathExtension(preferred) + QLatin1Char('.') + QString::number(number);
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

QString publish(const QString& source, const QString& preferred, const Linker& linker, const Cancelled& cancelled)
{
    const OwnedDescriptor file(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        throw RecordingException(RecordingError::save());
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 1 || ::fsync(file.get()) != 0)
        throw RecordingException(RecordingError::save());
    for (int number = 0; number <= highestNumber; ++number) {
        if (cancelled && cancelled())
            throw RecordingCancelledException();
        const QString candidate = numberedCandidate(preferred, number);
        errno = 0;
        if (linker(source, candidate) == 0) {
            // The new name must outlive a crash as the data does. The data is
            // already flushed and named; a folder that will not flush leaves
            // the take published all the same.
            AtomicFile::syncFolder(QFileInfo(candidate).absolutePath());
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        try {
            copyExclusively(source, candidate);
        } catch (const Exists&) {
            continue;
        }
        AtomicFile::syncFolder(QFileInfo(candidate).absolutePath());
        return candidate;
    }
    throw RecordingException(RecordingError::save());
}

} // namespace pierlane::NoReplacePublish
