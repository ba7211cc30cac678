/*
 * Checks and flushes the finished file, then hands the numbered attempts to the shared publisher
 * with a link step that falls back to copying. Failures leave as exceptions.
 */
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

void copyExclusively(const QString& source, const QString& target)
{
    const FileStatus status = AtomicFile::copyExclusively(source, target);
    // Told apart from other failures because publish() answers a taken name by trying the next
    // one.
    if (status.alreadyExists)
        throw Exists();
    if (!status)
        throw RecordingException(RecordingError::save());
}

QString publish(const QString& source, const QString& preferred, const Linker& linker, const Cancelled& cancelled)
{
    // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps the open
    // from waiting on a pipe that has no writer.
    const OwnedDescriptor file(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        throw RecordingException(RecordingError::save());
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 1 || ::fsync(file.get()) != 0)
        throw RecordingException(RecordingError::save());
    // Where the folder takes no hard link, an exclusive copy stands in; a
    // name taken either way moves on to the next.
    const auto linkOrCopy = [&linker](const QString& from, const QString& to) {
        // Cleared so that an EEXIST left by an earlier call is not taken for this linker's answer.
        errno = 0;
        if (linker(from, to) == 0)
            return 0;
        if (errno == EEXIST)
            return -1;
        try {
            copyExclusively(from, to);
        } catch (const Exists&) {
            // Reported the way a link reports a taken name; a RecordingException from the copy is
            // not caught here and ends the attempts.
            errno = EEXIST;
            return -1;
        }
        return 0;
    };
    const NumberedPublish::Outcome outcome = NumberedPublish::publish(source, preferred, linkOrCopy, cancelled);
    if (outcome.status == NumberedPublish::Outcome::Status::cancelled)
        throw RecordingCancelledException();
    if (outcome.status != NumberedPublish::Outcome::Status::published)
        throw RecordingException(RecordingError::save());
    return outcome.path;
}

} // namespace pierlane::NoReplacePublish
