/*
 * A poll opens the log by its path, checks the open descriptor, decides whether the stored offset
 * still fits this file, feeds the next chunks to the parser and returns the parser's session as a
 * row. The offset, identity, anchors and parser carry over between polls and describe one position
 * in one file, so a fresh start resets them together. The helpers report failures by throwing
 * ReadFailure, which poll turns into its result. Polls of one reader change this state without a
 * lock and must not overlap.
 */
#include "agents/AgentActivityLogReader.h"

#include "agents/AgentActivityEventDecoder.h"
#include "foundation/FileDescriptor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace pierlane {

// Named, not anonymous: the token usage reader's helpers of the same names
// share a unity batch with these.
namespace agentLogFiles {

using Descriptor = OwnedDescriptor;

struct ReadFailure {
    AgentActivityPollFailure failure;
};

[[noreturn]] void fail(AgentActivityReadError error)
{
    throw ReadFailure{AgentActivityPollFailure::read(error)};
}

// A null flag means the poll cannot be cancelled. Relaxed order is enough because the flag only
// asks to stop and no other data is read on the strength of it.
void checkCancelled(const std::atomic<bool>* cancelled)
{
    if (cancelled && cancelled->load(std::memory_order_relaxed))
        throw ReadFailure{AgentActivityPollFailure::cancellation()};
}

QString standardizedPath(const TokenUsageSource& source)
{
    return QDir::cleanPath(source.url.toLocalFile());
}

// The result is shorter than asked for when the file ends early, so comparing it with a stored
// anchor then fails on length alone.
QByteArray readBytesAt(int fd, qint64 size, quint64 offset)
{
    QByteArray bytes(size, Qt::Uninitialized);
    const qint64 n = tokenUsageFiles::readAt(fd, bytes.data(), size, offset);
    if (n < 0)
        fail(AgentActivityReadError::unavailable);
    bytes.truncate(n);
    return bytes;
}

struct ::stat statusOf(int fd)
{
    struct ::stat status {};
    if (::fstat(fd, &status) != 0)
        fail(AgentActivityReadError::invalidSource);
    return status;
}

// The status of `name` in `folder` without following a link; a name that
// cannot be looked at (missing, unreadable folder) makes the log unavailable.
struct ::stat entryStatus(int folder, const char* name)
{
    struct ::stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        fail(AgentActivityReadError::unavailable);
    if (S_ISLNK(status.st_mode))
        fail(AgentActivityReadError::invalidSource);
    return status;
}

// The failure of an open that followed a status check: a link swapped in
// meanwhile is one the reader refuses, anything else leaves the log
// unavailable.
[[noreturn]] void failOpen(int error)
{
    fail(error == ELOOP ? AgentActivityReadError::invalidSource : AgentActivityReadError::unavailable);
}

// Opens an absolute path one folder at a time from "/", refusing a symbolic
// link at every step and at the final name, which must be a regular file.
Descriptor openWithoutLinks(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const QList<QByteArray> names = encoded.split('/');
    int raw = -1;
    do {
        raw = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0)
        fail(AgentActivityReadError::unavailable);
    Descriptor folder(raw);
    QList<QByteArray> parts;
    // Splitting "/a/b" gives an empty piece before "a"; empty pieces are dropped, and the path "/"
    // leaves no parts at all.
    for (const QByteArray& name : names) {
        if (!name.isEmpty())
            parts.append(name);
    }
    if (parts.isEmpty())
        fail(AgentActivityReadError::invalidSource);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const struct ::stat status = entryStatus(folder.get(), parts[i].constData());
        if (!S_ISDIR(status.st_mode))
            fail(AgentActivityReadError::unavailable);
        do {
            raw = ::openat(folder.get(), parts[i].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (raw < 0 && errno == EINTR);
        // With O_DIRECTORY, Linux reports a link refused by O_NOFOLLOW as ENOTDIR. The status
        // check just saw a folder here, so this error means the entry was replaced in between, and
        // it is mapped to the refusal failOpen gives a link.
        if (raw < 0)
            failOpen(errno == ENOTDIR ? ELOOP : errno);
        folder = Descriptor(raw);
    }
    const struct ::stat status = entryStatus(folder.get(), parts.last().constData());
    if (!S_ISREG(status.st_mode))
        fail(AgentActivityReadError::invalidSource);
    Descriptor file(tokenUsageFiles::openLogAt(folder.get(), parts.last().constData()));
    if (!file.isOpen())
        failOpen(errno);
    return file;
}

} // namespace agentLogFiles

using agentLogFiles::Descriptor;

// The identifier is computed from m_source, as the parameter has been moved from by then; this
// relies on m_source being declared before m_sourceID.
AgentActivityLogReader::AgentActivityLogReader(TokenUsageSource source, qint64 byteBudget, qint64 initialTailBytes,
                                               Environment environment)
    : m_source(std::move(source))
    , m_byteBudget(std::clamp<qint64>(byteBudget, 1, maximumByteBudget))
    , m_initialTailBytes(std::clamp<qint64>(initialTailBytes, 1, maximumInitialTailBytes))
    , m_environment(std::move(environment))
    , m_sourceID(id(m_source))
    , m_parser(AgentActivityState())
{
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.isLocalVolume)
        m_environment.isLocalVolume = &tokenUsageVolumes::isLocal;
    // A Claude log named "agent-abc.jsonl" gives the identifier "abc". Only the last extension is
    // cut off, and a rest that identifier refuses leaves m_agentID empty, so the log's lines are
    // not decoded as a sub-agent's own.
    if (m_source.provider == TokenUsageProvider::claude) {
        const QString name = QFileInfo(agentLogFiles::standardizedPath(m_source)).completeBaseName();
        const QString prefix = QStringLiteral("agent-");
        if (name.startsWith(prefix)) {
            const QByteArray rest = name.mid(prefix.size()).toUtf8();
            m_agentID = AgentActivityEventDecoder::identifier(std::string_view(rest.constData(), size_t(rest.size())));
        }
    }
    // The parser built in the initializer list was only a placeholder: its proper state needs
    // m_agentID, which is known only now.
    m_parser = freshParser(false);
}

QString AgentActivityLogReader::id(const TokenUsageSource& source)
{
    using agentLogFiles::standardizedPath;
    const QString word = source.provider == TokenUsageProvider::claude ? QStringLiteral("claude")
                                                                       : QStringLiteral("codex");
    const QByteArray text = (word + QLatin1Char(':') + standardizedPath(source)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

AgentActivityLogParser AgentActivityLogReader::freshParser(bool historyIsPartial) const
{
    return AgentActivityLogParser(
        AgentActivityState::fresh(m_sourceID, m_source.provider, m_agentID, historyIsPartial),
        AgentActivityLogParser::standardMaximumLineBytes);
}

bool AgentActivityLogReader::matchesAnchors(int fd) const
{
    using namespace agentLogFiles;
    if (m_offset == 0)
        return true;
    const QByteArray first = readBytesAt(fd, m_prefix.size(), 0);
    // The prefix is still empty when a fresh reading moved the offset but ended before its anchors
    // were taken. Counting that as a mismatch makes the next poll start afresh.
    if (first.isEmpty() || first != m_prefix)
        return false;
    return readBytesAt(fd, m_anchor.size(), m_offset - quint64(m_anchor.size())) == m_anchor;
}

AgentActivitySessionResult AgentActivityLogReader::poll(const std::atomic<bool>* cancelled)
{
    using namespace agentLogFiles;
    try {
        checkCancelled(cancelled);
        if (m_source.kind != TokenUsageSource::Kind::file || !m_source.url.isLocalFile())
            fail(AgentActivityReadError::invalidSource);
        const QString path = standardizedPath(m_source);
        if (!tokenUsageFiles::hasLogExtension(QFileInfo(path).fileName()))
            fail(AgentActivityReadError::invalidSource);
        const Descriptor file = openWithoutLinks(path);
        const int fd = file.get();
        // From here on every check is made on the open descriptor: what was
        // checked is what is read.
        if (!m_environment.isLocalVolume(fd))
            fail(AgentActivityReadError::invalidSource);
        const struct ::stat status = statusOf(fd);
        if (!S_ISREG(status.st_mode))
            fail(AgentActivityReadError::invalidSource);
        const QString identity = tokenUsageFiles::fileIdentity(status.st_dev, status.st_ino);
        const quint64 end = quint64(std::max<off_t>(status.st_size, 0));

        // On the first poll m_identity holds nothing and equals no identity, so the reading starts
        // fresh. The size is compared before the anchors, so a file shorter than the offset is
        // rejected without reading them.
        const bool follow = m_identity == identity && end >= m_offset && matchesAnchors(fd);
        if (!follow) {
            // With a tail of 262,144 bytes, a log of 300,000 bytes is read from offset 37,856 and
            // its history is marked partial; one of 200,000 bytes is read whole from 0.
            const quint64 start = end > quint64(m_initialTailBytes) ? end - quint64(m_initialTailBytes) : 0;
            m_offset = start;
            m_parser = freshParser(start > 0);
            if (start > 0) {
                // The tail leaves out the start of the log, where a Codex rollout names its
                // session, so those bytes are read separately.
                const QByteArray header = readBytesAt(fd, AgentActivityHeader::maximumHeaderBytes, 0);
                m_parser.readHeaderMetadata(header, m_environment.now());
                // The reading begins inside a line: up to its line feed it is
                // dropped, not counted.
                m_parser.setDiscarding(true);
            }
            m_identity = identity;
            m_prefix.clear();
            m_anchor.clear();
        }

        qint64 remaining = m_byteBudget;
        QByteArray buffer(std::min(m_byteBudget, chunkBytes), Qt::Uninitialized);
        while (remaining > 0) {
            checkCancelled(cancelled);
            // A budget of 100,000 bytes allows three full chunks of 32,768 and a last one of
            // 1,696.
            const qint64 n = tokenUsageFiles::readAt(fd, buffer.data(), std::min(remaining, chunkBytes), m_offset);
            if (n < 0)
                fail(AgentActivityReadError::unavailable);
            if (n == 0)
                break;
            m_parser.append(QByteArrayView(buffer.constData(), n), m_environment.now());
            // The offset moves only once the parser has taken the chunk, and by the bytes really
            // read, since the parser needs each chunk to follow directly on the one before.
            m_offset += quint64(n);
            remaining -= n;
        }
        checkCancelled(cancelled);

        // At offset 1,000 the anchors are bytes 0 to 255 and 744 to 999; at offset 100 both are
        // the same first 100 bytes.
        const qint64 kept = qint64(std::min<quint64>(m_offset, quint64(anchorBytes)));
        m_prefix = readBytesAt(fd, kept, 0);
        m_anchor = readBytesAt(fd, kept, m_offset - quint64(kept));

        AgentActivitySession row = m_parser.session();
        row.partialLine = m_parser.partialBytes() > 0 || m_parser.discarding();
        row.skippedLines = m_parser.skippedLines();
        row.checkedAt = m_environment.now();
        // The size is asked for again because the log may have grown during the reading; bytes
        // past the offset, whether new or beyond the budget, are left for the next poll.
        row.catchingUp = m_offset < quint64(std::max<off_t>(statusOf(fd).st_size, 0));
        return row;
    } catch (const ReadFailure& failure) {
        return failure.failure;
    }
}

} // namespace pierlane
