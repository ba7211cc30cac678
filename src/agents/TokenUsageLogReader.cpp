/*
 * Each poll reads what was appended to a log since the previous one, up to a byte budget, and
 * feeds it to the parser, which holds the running counts. The source is opened anew every time, a
 * folder by picking its most recently modified log. Path, file identity, length and two samples of
 * bytes already read decide whether the saved offset still holds; if not, parser and offset
 * restart from zero together. Helpers report errors by throwing, and poll() turns that into its
 * result. The worker at the end queues polls and hands over their results.
 */
#include "agents/TokenUsageLogReader.h"

#include "foundation/FileDescriptor.h"
#include "foundation/SerialWorker.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pierlane {

namespace {

using Descriptor = OwnedDescriptor;
using tokenUsageFiles::hasLogExtension;
using tokenUsageFiles::openLogAt;
using tokenUsageFiles::readAt;

// Carries a failure out of nested helpers. Only poll() catches it, so whatever calls fail() or
// checkCancelled() has to run beneath poll(); other exception types pass through.
struct ReadFailure {
    TokenUsagePollFailure failure;
};

[[noreturn]] void fail(TokenUsageReadError error)
{
    throw ReadFailure{TokenUsagePollFailure::read(error)};
}

// A null flag means the poll cannot be cancelled. Relaxed order is enough because no other data is
// read on the strength of the flag.
void checkCancelled(const std::atomic<bool>* cancelled)
{
    if (cancelled && cancelled->load(std::memory_order_relaxed))
        throw ReadFailure{TokenUsagePollFailure::cancellation()};
}

// Without a slash lastIndexOf() gives -1, so the copy starts at 0 and the whole path is returned.
QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QByteArray readBytesAt(int fd, qint64 size, quint64 offset)
{
    QByteArray bytes(size, Qt::Uninitialized);
    const qint64 n = readAt(fd, bytes.data(), size, offset);
    if (n < 0)
        fail(TokenUsageReadError::unavailable);
    // Near the end of the file fewer bytes may arrive. The shortened array then differs in size
    // from a stored sample, so a comparison fails instead of looking at uninitialized bytes.
    bytes.truncate(n);
    return bytes;
}

struct ::stat statusOf(int fd)
{
    struct ::stat status {};
    if (::fstat(fd, &status) != 0)
        fail(TokenUsageReadError::unavailable);
    return status;
}

// The open-time error of a source path as the reader reports it.
TokenUsageReadError openError(int error)
{
    // ELOOP: the final name is a symbolic link; ENOTDIR for a folder source
    // that is a file.
    return error == ELOOP || error == ENOTDIR ? TokenUsageReadError::invalidFile : TokenUsageReadError::unavailable;
}

} // namespace

struct TokenUsageLogReader::Chosen {
    QString path;
    Descriptor fd;
};

// Both limits are clamped to at least 1, so a budget of 0 or less still lets a poll advance by one
// byte. The parser is built from m_source and m_maximumMessages, which therefore have to be
// declared before it in the class.
TokenUsageLogReader::TokenUsageLogReader(TokenUsageSource source, qint64 byteBudget, qint64 maximumMessages,
                                         Environment environment)
    : m_source(std::move(source))
    , m_byteBudget(std::clamp<qint64>(byteBudget, 1, maximumByteBudget))
    , m_maximumMessages(std::clamp<qint64>(maximumMessages, 1, maximumMessageLimit))
    , m_environment(std::move(environment))
    , m_parser(m_source.provider, TokenUsageLogParser::standardMaximumLineBytes, m_maximumMessages)
{
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.isLocalVolume)
        m_environment.isLocalVolume = &tokenUsageVolumes::isLocal;
}

TokenUsageLogReader::~TokenUsageLogReader() = default;

TokenUsageLogReader::Chosen TokenUsageLogReader::selectFile(const std::atomic<bool>* cancelled)
{
    if (!m_source.url.isLocalFile())
        fail(TokenUsageReadError::localOnly);
    QString path = m_source.url.toLocalFile();
    if (m_source.kind == TokenUsageSource::Kind::file) {
        Descriptor fd(openLogAt(AT_FDCWD, QFile::encodeName(path).constData()));
        if (fd.get() < 0)
            fail(openError(errno));
        return {path, std::move(fd)};
    }

    // A folder: the newest regular log directly inside it.
    Descriptor folder;
    {
        int fd = -1;
        do {
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            fail(openError(errno));
        folder = Descriptor(fd);
    }
    if (!m_environment.isLocalVolume(folder.get()))
        fail(TokenUsageReadError::localOnly);
    // The listing gets a descriptor of its own; `folder` stays open for the
    // entries' status and the chosen log's open.
    const int listed = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
    if (listed < 0)
        fail(TokenUsageReadError::unavailable);
    // On success the stream owns `listed` and closedir() closes it; on failure it is still ours to
    // close.
    DIR* directory = ::fdopendir(listed);
    if (!directory) {
        ::close(listed);
        fail(TokenUsageReadError::unavailable);
    }
    struct Closer {
        DIR* directory;
        ~Closer() { ::closedir(directory); }
    } closer{directory};

    int count = 0;
    std::optional<QByteArray> best;
    struct timespec bestTime {};
    for (;;) {
        // readdir() returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const struct dirent* entry = ::readdir(directory);
        if (!entry) {
            if (errno != 0)
                fail(TokenUsageReadError::unavailable);
            break;
        }
        // Hidden entries (and "." and "..") are not looked at and not counted.
        if (entry->d_name[0] == '.')
            continue;
        checkCancelled(cancelled);
        // Counted before the extension and type checks, so other files and subfolders use up the
        // limit too. Exactly maximumFolderEntries entries still pass.
        if (++count > maximumFolderEntries)
            fail(TokenUsageReadError::folderLimit);
        const QByteArray name(entry->d_name);
        if (!hasLogExtension(QFile::decodeName(name)))
            continue;
        struct ::stat status {};
        if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            fail(TokenUsageReadError::unavailable);
        if (!S_ISREG(status.st_mode))
            continue; // folders, links and special files are no logs
        const struct timespec time = status.st_mtim;
        // Seconds decide first, then nanoseconds: 100 s 7 ns beats 100 s 5 ns. On an exact tie the
        // bytewise smaller name wins, so the choice does not depend on the listing order and
        // successive polls stay on one log.
        const bool newer = !best || time.tv_sec > bestTime.tv_sec
                           || (time.tv_sec == bestTime.tv_sec && time.tv_nsec > bestTime.tv_nsec);
        const bool tie = best && time.tv_sec == bestTime.tv_sec && time.tv_nsec == bestTime.tv_nsec;
        if (newer || (tie && std::strcmp(name.constData(), best->constData()) < 0)) {
            best = name;
            bestTime = time;
        }
    }
    if (!best)
        fail(TokenUsageReadError::noLogs);
    Descriptor fd(openLogAt(folder.get(), best->constData()));
    if (fd.get() < 0)
        fail(openError(errno) == TokenUsageReadError::invalidFile ? TokenUsageReadError::invalidFile
                                                                 : TokenUsageReadError::unavailable);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return {path + QFile::decodeName(*best), std::move(fd)};
}

// Tells whether the file still holds the bytes the counts came from. At offset 0 nothing has been
// counted, so any content fits. Both samples are no longer than the offset they were taken at,
// which keeps the subtraction below from wrapping.
bool TokenUsageLogReader::matchesAnchors(int fd) const
{
    if (m_offset == 0)
        return true;
    const QByteArray first = readBytesAt(fd, m_prefix.size(), 0);
    // The prefix is empty at a nonzero offset when a first poll stopped after reading but before
    // recording its samples; that log is read again from the start.
    if (first.isEmpty() || first != m_prefix)
        return false;
    const QByteArray before = readBytesAt(fd, m_anchor.size(), m_offset - quint64(m_anchor.size()));
    return before == m_anchor;
}

// Parser, offset and samples describe the same bytes and must be reset together; keeping the
// counts with offset 0 would add the log twice.
void TokenUsageLogReader::startOver(const QString& path, const QString& identity)
{
    m_parser = TokenUsageLogParser(m_source.provider, TokenUsageLogParser::standardMaximumLineBytes, m_maximumMessages);
    m_offset = 0;
    m_prefix.clear();
    m_anchor.clear();
    m_filePath = path;
    m_identity = identity;
}

TokenUsagePollResult TokenUsageLogReader::poll(const std::atomic<bool>* cancelled)
{
    try {
        checkCancelled(cancelled);
        Chosen chosen = selectFile(cancelled);
        const int fd = chosen.fd.get();

        // Every check from here on is made on the open descriptor, so a file
        // swapped in at the same path after the open is never what is read.
        if (!m_environment.isLocalVolume(fd))
            fail(TokenUsageReadError::localOnly);
        const struct ::stat status = statusOf(fd);
        if (!S_ISREG(status.st_mode) || !hasLogExtension(lastComponent(chosen.path)))
            fail(TokenUsageReadError::invalidFile);
        const QString identity = tokenUsageFiles::fileIdentity(status.st_dev, status.st_ino);
        const quint64 length = quint64(std::max<off_t>(status.st_size, 0));

        // A log cut from 5000 to 3000 bytes with the offset at 5000 restarts. An equal length
        // continues and simply finds nothing new. The samples are read last, only when the cheaper
        // checks pass.
        const bool keep = m_filePath == chosen.path && m_identity == identity && length >= m_offset
                          && matchesAnchors(fd);
        if (!keep)
            startOver(chosen.path, identity);

        // The decoder's buffers are let go when the poll ends, however it
        // ends: an idle reader keeps no more than its counts.
        struct Release {
            TokenUsageLogParser& parser;
            ~Release() { parser.releaseBuffers(); }
        } release{m_parser};
        qint64 remaining = m_byteBudget;
        // Room behind the chunk lets the parser decode its lines in place.
        QByteArray buffer(std::min(m_byteBudget, chunkBytes) + qint64(TokenUsageLogParser::readablePadding),
                          Qt::Uninitialized);
        while (remaining > 0) {
            checkCancelled(cancelled);
            const qint64 n = readAt(fd, buffer.data(), std::min(remaining, chunkBytes), m_offset);
            if (n < 0)
                fail(TokenUsageReadError::unavailable);
            // Zero is the end of the file for now; later additions are picked up by the next poll
            // from m_offset.
            if (n == 0)
                break;
            m_parser.appendPadded(std::string_view(buffer.constData(), size_t(n)));
            m_offset += quint64(n);
            remaining -= n;
        }
        checkCancelled(cancelled);

        // With 10 bytes consumed and a larger anchorBytes, both samples are bytes 0 to 9. Later
        // they are the first and the last anchorBytes consumed.
        const qint64 kept = qint64(std::min<quint64>(m_offset, quint64(anchorBytes)));
        m_prefix = readBytesAt(fd, kept, 0);
        m_anchor = readBytesAt(fd, kept, m_offset - quint64(kept));

        TokenUsageSnapshot snapshot = m_parser.snapshot();
        snapshot.fileName = lastComponent(chosen.path);
        snapshot.checkedAt = m_environment.now();
        // The size is taken again because the log may have grown during the read: offset 4000 of
        // 4500 bytes reports catching up, as does a spent budget.
        snapshot.catchingUp = m_offset < quint64(std::max<off_t>(statusOf(fd).st_size, 0));
        return snapshot;
    } catch (const ReadFailure& failure) {
        return failure.failure;
    }
}

TokenUsageLogReaderWorker::TokenUsageLogReaderWorker(TokenUsageSource source, qint64 byteBudget,
                                                     qint64 maximumMessages,
                                                     TokenUsageLogReader::Environment environment)
    : m_reader(std::make_shared<TokenUsageLogReader>(std::move(source), byteBudget, maximumMessages,
                                                     std::move(environment)))
    , m_worker(std::make_unique<SerialWorker>())
{
    m_worker->begin();
}

TokenUsageLogReaderWorker::~TokenUsageLogReaderWorker()
{
    // Drops the polls not yet started and waits for the running one, which
    // holds the reader; nothing is delivered after this.
    m_worker.reset();
}

// The reader has no locking of its own, so polls must go through m_worker. The task shares
// ownership of the reader and the flag, keeping both alive while it runs.
void TokenUsageLogReaderWorker::poll(TokenUsageCancelFlag cancel, std::function<void(TokenUsagePollResult)> done)
{
    std::shared_ptr<TokenUsageLogReader> reader = m_reader;
    m_worker->submit(
        [reader, cancel] { return reader->poll(cancel.get()); },
        [cancel, done = std::move(done)](TokenUsagePollResult result) {
            // Checked again at delivery, since the flag may be set after the poll finished. A
            // cancelled poll never calls `done`, so a caller must not wait for it.
            if (!cancel || !cancel->load())
                done(std::move(result));
        });
}

} // namespace pierlane
