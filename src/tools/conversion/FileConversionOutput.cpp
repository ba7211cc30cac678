#include "tools/conversion/FileConversionOutput.h"

#include "foundation/AtomicFile.h"
#include "foundation/NumberedPublish.h"
#include "foundation/SafeFileRead.h"
#include "foundation/TaskCancellation.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace pierlane {

// Encoders that fill in lengths after the data (TIFF's directory, a PDF's
// cross-reference offsets are written forward, but libtiff seeks back) need
// a device they can seek on; every write still goes through the bounded
// write at the device's position, and reads come from the file itself.
class FileConversionOutput::Device : public QIODevice {
public:
    explicit Device(FileConversionOutput* output)
        : m_output(output)
    {
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_output->m_count; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 available = std::min(maxSize, m_output->m_count - pos());
        if (available <= 0)
            return 0;
        for (;;) {
            const ssize_t n = ::pread(m_output->m_fd, data, size_t(available), off_t(pos()));
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 ? -1 : qint64(n);
        }
    }
    qint64 writeData(const char* data, qint64 n) override
    {
        return m_output->write(data, n, pos()) == n ? n : -1;
    }

private:
    FileConversionOutput* m_output;
};

FileConversionOutcome<std::unique_ptr<FileConversionOutput>>
FileConversionOutput::create(const QString& directory, qint64 limit, const TaskCancellation* cancellation)
{
    if (directory.isEmpty())
        return FileConversionError::saveFailed;
    // What writers killed mid-write left in this folder goes first.
    AtomicFile::removeStaleStaging(directory, temporaryPrefix);
    QByteArray path = QFile::encodeName(QDir(directory).filePath(QLatin1String(temporaryPrefix) + QStringLiteral("XXXXXX")));
    // Made exclusively with mode 0600, never through or over an existing
    // entry, and locked for the writer's life so that another writer's
    // clearing leaves it alone.
    const int fd = AtomicFile::createLockedTemporary(path);
    if (fd < 0)
        return FileConversionError::saveFailed;
    return std::unique_ptr<FileConversionOutput>(
        new FileConversionOutput(fd, QFile::decodeName(path), limit, cancellation));
}

FileConversionOutput::FileConversionOutput(int fd, QString temporary, qint64 limit,
                                           const TaskCancellation* cancellation)
    : m_fd(fd)
    , m_temporary(std::move(temporary))
    , m_limit(limit)
    , m_cancellation(cancellation)
{
}

FileConversionOutput::~FileConversionOutput()
{
    m_device.reset();
    // The name goes while the lock is still held: once it is let go, a
    // clearing may take the name, and a new writer may make it again.
    ::unlink(QFile::encodeName(m_temporary).constData());
    ::close(m_fd);
}

bool FileConversionOutput::isCancelled() const
{
    return m_cancellation && m_cancellation->isCancelled();
}

qint64 FileConversionOutput::write(const char* data, qint64 n, qint64 offset)
{
    if (isCancelled())
        return 0;
    if (offset < 0 || offset > m_limit || n > m_limit - offset) {
        m_exceededLimit = true;
        return 0;
    }
    qint64 written = 0;
    while (written < n) {
        if (isCancelled())
            return written;
        const ssize_t step = ::pwrite(m_fd, data + written, size_t(n - written), off_t(offset + written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            m_failed = true;
            return written;
        }
        written += step;
    }
    m_count = std::max(m_count, offset + n);
    return n;
}

FileConversionOutput::Done FileConversionOutput::append(const QByteArray& data)
{
    const qint64 written = write(data.constData(), data.size(), m_count);
    if (isCancelled())
        return FileConversionCancelled{};
    if (written != data.size() || m_failed || m_exceededLimit)
        return FileConversionError::saveFailed;
    return std::monostate{};
}

QIODevice* FileConversionOutput::device()
{
    if (!m_device)
        m_device = std::make_unique<Device>(this);
    return m_device.get();
}

FileConversionOutcome<QString> FileConversionOutput::publish(const QString& preferred)
{
    if (::fsync(m_fd) != 0)
        return FileConversionError::saveFailed;
    if (isCancelled())
        return FileConversionCancelled{};
    const NumberedPublish::Outcome outcome =
        NumberedPublish::publish(m_temporary, preferred, NumberedPublish::hardLink, [this] { return isCancelled(); });
    switch (outcome.status) {
    case NumberedPublish::Outcome::Status::published:
        return outcome.path;
    case NumberedPublish::Outcome::Status::cancelled:
        return FileConversionCancelled{};
    case NumberedPublish::Outcome::Status::failed:
        break;
    }
    return FileConversionError::saveFailed;
}

namespace FileConversionIO {

FileConversionOutcome<QByteArray> read(const QUrl& url, qint64 limit, const TaskCancellation* cancellation)
{
    if (!url.isLocalFile())
        return FileConversionError::localFileRequired;
    QByteArray bytes;
    switch (SafeFileRead::readBounded(url.toLocalFile(), limit, bytes, cancellation)) {
    case SafeFileRead::BoundedRead::read:
        return bytes;
    case SafeFileRead::BoundedRead::notRegular:
        return FileConversionError::localFileRequired;
    case SafeFileRead::BoundedRead::empty:
        return FileConversionError::malformedImage;
    case SafeFileRead::BoundedRead::tooLarge:
        return FileConversionError::inputLimit;
    case SafeFileRead::BoundedRead::cancelled:
        return FileConversionCancelled{};
    case SafeFileRead::BoundedRead::unopenable:
    case SafeFileRead::BoundedRead::failed:
        break;
    }
    return FileConversionError::readFailed;
}

} // namespace FileConversionIO

} // namespace pierlane
