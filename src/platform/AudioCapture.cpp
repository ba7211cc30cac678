/*
 * Creates a recording's file under a free name and removes it again only if the name still leads
 * to that file. The descriptor from the first step is what the second checks against, so it must
 * still be open then.
 */
#include "platform/AudioCapture.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

int AudioCapture::createExclusiveFile(const QString& folder, const QString& stem, const QString& extension,
                                      QString* path, QString* failure)
{
    constexpr int audioCaptureMaxNameTries = 999;
    for (int attempt = 1; attempt <= audioCaptureMaxNameTries; ++attempt) {
        const QString name = attempt == 1 ? stem + extension
                                          : stem + QLatin1Char('-') + QString::number(attempt) + extension;
        const QString candidate = QDir(folder).filePath(name);
        const QByteArray encoded = QFile::encodeName(candidate);
        // O_EXCL makes the check and the creation one step, so two recorders cannot get the same
        // name. With "memo" and ".m4a" taken, the second try is "memo-2.m4a".
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (path)
                *path = candidate;
            return fd;
        }
        // Only a taken name is worth another try; other errors end the search.
        if (errno == EEXIST)
            continue;
        if (failure)
            *failure = QStringLiteral("The file “%1” couldn’t be created: %2")
                           .arg(name, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    if (failure)
        *failure = QStringLiteral("No free name for a new recording in “%1”.").arg(folder);
    return -1;
}

void AudioCapture::removeIfSame(const QString& path, int fd)
{
    // lstat looks at a link itself, not its target, so a link put at `path` does not match.
    struct stat open {};
    struct stat named {};
    const QByteArray encoded = QFile::encodeName(path);
    if (fd < 0 || ::fstat(fd, &open) != 0 || ::lstat(encoded.constData(), &named) != 0)
        return;
    if (open.st_dev == named.st_dev && open.st_ino == named.st_ino && S_ISREG(named.st_mode))
        ::unlink(encoded.constData());
}

} // namespace pierlane
