#include "tools/pdf/PDFWorkbenchIO.h"

#include "foundation/AtomicFile.h"
#include "foundation/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane::PDFWorkbenchIO {

PDFWorkbenchOutcome<QByteArray> read(const QUrl& url, qint64 limit, const TaskCancellation* cancellation)
{
    if (!url.isLocalFile())
        return PDFWorkbenchError::localFile;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    // Non-blocking, so that a FIFO without a writer opens at once and is then
    // refused by its kind instead of stalling the worker.
    const OwnedDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen())
        return PDFWorkbenchError::readFailed;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return PDFWorkbenchError::localFile;
    if (status.st_size <= 0)
        return PDFWorkbenchError::malformed;
    if (status.st_size > limit)
        return PDFWorkbenchError::byteLimit;

    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char buffer[chunkBytes];
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR)
                return PDFWorkbenchError::readFailed;
        } else {
            // Checked while reading as well: a file that grows after its size
            // was taken is still held to the limit.
            if (limit - bytes.size() < n)
                return PDFWorkbenchError::byteLimit;
            bytes.append(buffer, n);
        }
        if (PDFWorkbenchIO::cancelled(cancellation))
            return PDFWorkbenchCancelled{};
    }
    return bytes;
}

PDFWorkbenchOutcome<PDFWorkbenchDone> publish(const QByteArray& data, const QUrl& destination, qint64 limit,
                                              const TaskCancellation* cancellation)
{
    if (!destination.isLocalFile())
        return PDFWorkbenchError::localFile;
    if (data.isEmpty() || data.size() > limit)
        return PDFWorkbenchError::outputLimit;
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};

    const QString target = destination.toLocalFile();
    const QString folder = QFileInfo(target).absolutePath();
    // What saves killed mid-write left in this folder goes first.
    AtomicFile::removeStaleStaging(folder, temporaryPrefix);
    QByteArray temporary = QFile::encodeName(folder + u'/' + QLatin1String(temporaryTemplate));
    // Created exclusively for the owner alone (0600), and locked while it is
    // written so that another save's clearing leaves it alone.
    const OwnedDescriptor fd(AtomicFile::createLockedTemporary(temporary));
    if (!fd.isOpen())
        return PDFWorkbenchError::saveFailed;
    // The temporary name goes on every failed exit; publishing takes it away
    // itself (a rename, or a link and an unlink), so a name that may by then
    // be someone else's is never removed after success.
    struct RemoveTemporary {
        const QByteArray& path;
        bool keep = false;
        ~RemoveTemporary()
        {
            if (!keep)
                ::unlink(path.constData());
        }
    } removeTemporary{temporary};

    for (qsizetype offset = 0; offset < data.size(); offset += chunkBytes) {
        if (PDFWorkbenchIO::cancelled(cancellation))
            return PDFWorkbenchCancelled{};
        const qsizetype size = std::min<qsizetype>(chunkBytes, data.size() - offset);
        if (!FileDescriptor::writeAll(fd.get(), data.constData() + offset, size))
            return PDFWorkbenchError::saveFailed;
    }
    if (::fsync(fd.get()) != 0)
        return PDFWorkbenchError::saveFailed;
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    const FileStatus published = AtomicFile::publishNoReplace(QFile::decodeName(temporary), target);
    if (!published)
        return published.alreadyExists ? PDFWorkbenchError::outputExists : PDFWorkbenchError::saveFailed;
    removeTemporary.keep = true;
    AtomicFile::syncFolder(folder);
    return PDFWorkbenchDone{};
}

} // namespace pierlane::PDFWorkbenchIO

namespace pierlane::PDFWorkbenchDrop {

PDFWorkbenchOutcome<QList<QUrl>> urls(const QList<QUrl>& items)
{
    QList<QUrl> accepted;
    accepted.reserve(items.size());
    for (const QUrl& item : items) {
        if (item.toEncoded().size() > urlBytes || !item.isLocalFile())
            return PDFWorkbenchError::localFile;
        if (QFileInfo(item.toLocalFile()).suffix().toLower() != QLatin1String("pdf"))
            return PDFWorkbenchError::localFile;
        accepted.append(item);
    }
    return accepted;
}

} // namespace pierlane::PDFWorkbenchDrop
