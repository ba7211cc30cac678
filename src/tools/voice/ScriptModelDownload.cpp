/*
 * ensure() walks a tier's entries and calls fetch() for those that do not verify in place. fetch()
 * fills a staging file from a local folder or, failing that, through an HTTP exchange, then
 * verifies it and renames it over the target name. The file under that name is therefore replaced
 * only after a full check. Throughout, an empty optional means success and a filled one carries
 * the failure. Cancellation is polled between entries, between blocks and on a timer while the
 * transfer's event loop runs.
 */
#include "tools/voice/ScriptModelDownload.h"

#include "foundation/ByteCountText.h"
#include "foundation/FileDescriptor.h"
#include "foundation/TaskCancellation.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

// Size of one read in a local copy and of the receive buffer for a download.
constexpr qsizetype writeBlock = 65'536;
// Eight write blocks, so a large download reports its progress after every eighth flushed block.
constexpr qint64 reportEvery = 524'288;
// Limits the silence between two arrivals; the transfer limit below bounds the whole download,
// even one that keeps trickling.
constexpr int requestTimeoutMs = 60'000;
constexpr qint64 transferTimeoutMs = 900'000;
// How often a waiting transfer looks whether it was cancelled.
constexpr int cancelPollMs = 50;

ScriptModelFailure fault(ScriptModelSecurityError error)
{
    return ScriptModelFailure::of(error);
}

// The staging file of one transfer: created new with mode 0600 in the
// target's folder, closed and deleted by its path on every way out.
class StagingFile {
public:
    // O_EXCL makes the call fail if the name already exists, even as a link. A failed open is not
    // reported here, so callers must ask isOpen(). The folder descriptor is borrowed and must
    // outlive this object, because the destructor still uses it.
    StagingFile(int folder, const QString& folderPath)
        : m_folder(folder),
          m_name(QStringLiteral(".download-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()),
          m_path(folderPath + QLatin1Char('/') + m_name)
    {
        m_fd.reset(::openat(m_folder, QFile::encodeName(m_name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    ~StagingFile()
    {
        // After a successful renameTo() the staging name no longer exists, so the unlink below
        // finds nothing and the renamed file stays.
        m_fd.reset();
        ::unlinkat(m_folder, QFile::encodeName(m_name).constData(), 0);
    }

    bool isOpen() const { return m_fd.isOpen(); }
    int fd() const { return m_fd.get(); }
    QString path() const { return m_path; }
    // Moves the file over `name` in the same folder.
    bool renameTo(const QString& name)
    {
        // Both names are resolved against the same open folder, so the rename stays within one
        // directory and replaces an existing file atomically.
        return ::renameat(m_folder, QFile::encodeName(m_name).constData(), m_folder,
                          QFile::encodeName(name).constData())
            == 0;
    }

private:
    int m_folder;
    // Declared before the path because the constructor builds the path from it, and members are
    // initialised in declaration order.
    QString m_name;
    QString m_path;
    OwnedDescriptor m_fd;
};

// Copies the file at `source` into the staging file; false on any failure.
bool copyInto(const QString& source, qint64 size, StagingFile& staging, const TaskCancellation& cancel)
{
    const OwnedDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // The checks run on the opened descriptor, so they describe the very file that is read below,
    // whatever has happened to the path since localCopy() looked.
    if (!in.isOpen() || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != size)
        return false;
    QByteArray block(writeBlock, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (cancel.isCancelled())
            return false;
        // A read interrupted by a signal is repeated; it is not a failure of the file.
        const ssize_t got = ::read(in.get(), block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += got;
        // A source that grows while it is read is stopped before the excess block is written.
        if (total > size || !FileDescriptor::writeAll(staging.fd(), block.constData(), got))
            return false;
    }
    // A source that shrank fails the count. The sync puts the data on disk before the caller may
    // rename the file.
    return total == size && ::fsync(staging.fd()) == 0;
}

// The local copy of the entry, when one of the folders has a file of its
// name and size.
std::optional<QString> localCopy(const ScriptModelDownload::Settings& settings, const ScriptModelAsset& asset)
{
    for (const QString& folder : settings.localFolders) {
        const QFileInfo info(folder + QLatin1Char('/') + asset.name);
        // Only name and size are compared, which is cheap; the digest is checked after the copy.
        // The first match wins, so if its content turns out wrong the later folders are not tried.
        if (info.isFile() && !info.isSymLink() && info.size() == asset.size)
            return info.filePath();
    }
    return std::nullopt;
}

// Receives the body of one response into the staging file.
class BodyReceiver {
public:
    BodyReceiver(StagingFile& staging, qint64 size, const std::function<void(qint64)>& received,
                 const TaskCancellation& cancel)
        : m_staging(staging), m_size(size), m_received(received), m_cancel(cancel)
    {
        m_buffer.reserve(writeBlock);
    }

    // Takes what has arrived; a failure ends the body.
    std::optional<ScriptModelFailure> take(const QByteArray& bytes)
    {
        {
            // A chunk may be of any length and is cut to fit. For an entry of 100,000 bytes, a
            // first chunk of 70,000 fills and flushes one block of 65,536 and leaves 4,464
            // buffered; a second of 30,000 brings the count to 100,000. One more byte after that
            // is an integrity failure.
            for (qsizetype at = 0; at < bytes.size();) {
                if (m_count == m_size)
                    return fault(ScriptModelSecurityError::integrity);
                // Never zero: a full buffer is flushed at once, and a complete count has returned
                // above. The loop thus advances on each pass.
                const qsizetype room = std::min<qint64>(writeBlock - m_buffer.size(), m_size - m_count);
                const qsizetype part = std::min<qsizetype>(room, bytes.size() - at);
                m_buffer.append(bytes.constData() + at, part);
                at += part;
                m_count += part;
                if (m_buffer.size() == writeBlock) {
                    if (std::optional<ScriptModelFailure> failure = flushFull())
                        return failure;
                }
            }
        }
        return std::nullopt;
    }

    // The end of the body.
    std::optional<ScriptModelFailure> finish()
    {
        // Checked again because a body shorter than one block never reaches flushFull().
        if (m_cancel.isCancelled())
            return ScriptModelFailure::cancellation();
        // Writes the last, partly filled block, which take() leaves in the buffer.
        if (!FileDescriptor::writeAll(m_staging.fd(), m_buffer))
            return fault(ScriptModelSecurityError::unsafeFile);
        m_buffer.clear();
        // Too many bytes were refused in take(), so a mismatch here means the body ended early.
        if (m_count != m_size || ::fsync(m_staging.fd()) != 0)
            return fault(ScriptModelSecurityError::integrity);
        return std::nullopt;
    }

private:
    std::optional<ScriptModelFailure> flushFull()
    {
        if (m_cancel.isCancelled())
            return ScriptModelFailure::cancellation();
        if (!FileDescriptor::writeAll(m_staging.fd(), m_buffer))
            return fault(ScriptModelSecurityError::unsafeFile);
        m_buffer.clear();
        // Counted from the last report and only at full blocks, so a file below this size reports
        // nothing while it arrives.
        if (m_count - m_reported >= reportEvery) {
            m_reported = m_count;
            if (m_received)
                m_received(m_count);
        }
        return std::nullopt;
    }

    StagingFile& m_staging;
    qint64 m_size;
    // Held by reference, like the staging file and the token, so all three must outlive the
    // receiver. transfer() keeps it on its own stack and returns only when the exchange is over.
    const std::function<void(qint64)>& m_received;
    const TaskCancellation& m_cancel;
    QByteArray m_buffer;
    qint64 m_count = 0;
    qint64 m_reported = 0;
};

// Sends the request and receives the body into the staging file.
std::optional<ScriptModelFailure> transfer(const ScriptModelAsset& asset, const QUrl& address,
                                           HttpTransport* client, StagingFile& staging,
                                           const std::function<void(qint64)>& received,
                                           const TaskCancellation& cancel)
{
    // Redirects are refused (a redirect answer is the final answer) and the
    // client keeps nothing: no cookies, no credentials, no cache.
    HttpRequest request;
    request.url = address;
    // Asks for the bytes uncompressed, since length and count are compared with the size of the
    // file itself.
    request.headers = {{"Accept-Encoding", "identity"}};
    request.idleTimeoutMs = requestTimeoutMs;

    QEventLoop loop;
    std::optional<ScriptModelFailure> failure;
    std::optional<HttpOutcome> outcome;
    bool headChecked = false;
    BodyReceiver body(staging, asset.size, received, cancel);
    std::unique_ptr<HttpExchange> exchange;

    // Ends the transfer from any handler. The first reason is kept, so a later one cannot hide
    // what went wrong.
    auto stop = [&](ScriptModelFailure why) {
        if (!failure)
            failure = std::move(why);
        exchange.reset();
        loop.quit();
    };
    exchange = startHttpExchange(
        client, request,
        HttpHandlers{[&](const HttpHead& head) {
                         headChecked = true;
                         const qint64 length = head.contentLength();
                         // A negative length means that none was given and is let through; the
                         // receiver's count then decides. The final address must equal the
                         // requested one.
                         if (head.status != 200 || head.url != address || (length >= 0 && length != asset.size))
                             stop(fault(ScriptModelSecurityError::response));
                     },
                     [&](const QByteArray& chunk) {
                         if (std::optional<ScriptModelFailure> problem = body.take(chunk))
                             stop(std::move(*problem));
                     },
                     [&](const HttpOutcome& ended) {
                         outcome = ended;
                         loop.quit();
                     }});
    QTimer poll;
    QElapsedTimer elapsed;
    elapsed.start();
    // The event loop blocks this thread, so this timer is what notices a cancellation while no
    // data arrives. It also enforces the overall time limit.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cancel.isCancelled())
            stop(ScriptModelFailure::cancellation());
        else if (elapsed.elapsed() > transferTimeoutMs)
            stop(ScriptModelFailure::other(QStringLiteral("The download timed out.")));
    });
    poll.start(cancelPollMs);
    // A handler may already have run while the exchange was being started. Its quit() would have
    // had no effect on a loop not yet running, and exec() would then wait for an end that has
    // passed.
    if (!failure && !outcome)
        loop.exec();
    poll.stop();
    // Needed even after stop(), which may have run before the new exchange was assigned to the
    // pointer.
    exchange.reset();
    if (failure)
        return failure;

    // A failure without any status means no answer came, so the transport's own text is passed on.
    // A connection that broke after the status goes on to finish(), where a short body fails the
    // count.
    if (outcome && outcome->failure != HttpFailure::none && !outcome->status)
        return ScriptModelFailure::other(outcome->errorString);
    if (!headChecked)
        return fault(ScriptModelSecurityError::response);
    return body.finish();
}

} // namespace

ScriptModelDownload::Settings ScriptModelDownload::standardSettings()
{
    Settings settings;
    // The order is the search order: the nested folder is looked at first. Route and transport
    // stay unset, so addresses are used as they are and a caller that wants to download has to
    // supply a transport.
    settings.localFolders = {QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us"),
                             QStringLiteral("/usr/share/pocketsphinx/model/en-us")};
    return settings;
}

bool ScriptModelDownload::hasSource(const ScriptModelSecurity& security, ScriptModelTier tier,
                                    const Settings& settings)
{
    // With a host configured the disk is not looked at. Otherwise one entry without a local
    // candidate makes the answer no, and a yes does not promise that the digests match.
    if (security.downloadsFromHost())
        return true;
    const std::optional<QList<ScriptModelAsset>> assets = security.assets(tier);
    return assets && std::all_of(assets->cbegin(), assets->cend(), [&](const ScriptModelAsset& asset) {
               return localCopy(settings, asset).has_value();
           });
}

std::optional<ScriptModelFailure> ScriptModelDownload::fetch(const ScriptModelSecurity& security,
                                                             const ScriptModelAsset& asset, const QString& target,
                                                             const Settings& settings,
                                                             const std::function<void(qint64)>& received,
                                                             const TaskCancellation& cancel)
{
    const QFileInfo targetInfo(target);
    // The staging file is later renamed to the entry's name, not to the target's, so the two must
    // agree or the file would land under another name.
    if (!security.validAsset(asset) || targetInfo.fileName() != asset.name)
        return fault(ScriptModelSecurityError::invalidManifest);
    const QString folderPath = targetInfo.path();
    OwnedDescriptor folder;
    // A returned value is the refusal. The folder is not created here: ensure() has done that, and
    // other callers need it to exist.
    if (ScriptModelSecurity::openSafeDirectory(folderPath, false, folder))
        return fault(ScriptModelSecurityError::unsafeFile);

    // A local copy goes through the same staging and checks; one that does
    // not verify is left for the network.
    if (const std::optional<QString> local = localCopy(settings, asset)) {
        // Scoped to this block, so a copy that does not verify is deleted before the download
        // starts.
        StagingFile staging(folder.get(), folderPath);
        if (!staging.isOpen())
            return fault(ScriptModelSecurityError::unsafeFile);
        if (copyInto(*local, asset.size, staging, cancel) && !security.verify(asset, staging.path(), &cancel)) {
            // Looks at the folder's path once more, after the possibly long copy and just before
            // the name is replaced.
            if (ScriptModelSecurity::safeDirectory(folderPath, false))
                return fault(ScriptModelSecurityError::unsafeFile);
            if (!staging.renameTo(asset.name))
                return fault(ScriptModelSecurityError::unsafeFile);
            return std::nullopt;
        }
        // copyInto() and verify() also give up on cancellation, which must not be taken for a bad
        // copy and lead to a download.
        if (cancel.isCancelled())
            return ScriptModelFailure::cancellation();
    }

    // Without a model host the package is the only source.
    if (!security.downloadsFromHost())
        return ScriptModelFailure::other(QStringLiteral("The voice model comes with the %1 package: install it")
                                             .arg(ScriptModelSecurity::modelPackage));
    StagingFile staging(folder.get(), folderPath);
    if (!staging.isOpen())
        return fault(ScriptModelSecurityError::unsafeFile);
    // Only the request is rerouted; the entry keeps its manifest address, which verify() checks
    // again below.
    const QUrl address = settings.route ? settings.route(asset.url) : asset.url;
    if (std::optional<ScriptModelFailure> failure =
            transfer(asset, address, settings.transport.get(), staging, received, cancel))
        return failure;
    // The transfer compared only byte counts; the digest is checked here, on the file as written.
    if (std::optional<ScriptModelFailure> failure = security.verify(asset, staging.path(), &cancel))
        return failure;
    if (std::optional<ScriptModelFailure> failure = ScriptModelSecurity::safeDirectory(folderPath, false))
        return failure;
    // Last step on purpose: any earlier return leaves the previous file under this name untouched,
    // and the staging file is removed.
    if (!staging.renameTo(asset.name))
        return fault(ScriptModelSecurityError::unsafeFile);
    return std::nullopt;
}

std::optional<ScriptModelFailure> ScriptModelDownload::ensure(const ScriptModelSecurity& security,
                                                              ScriptModelTier tier, const Settings& settings,
                                                              const Progress& progress,
                                                              const TaskCancellation& cancel)
{
    const std::optional<QList<ScriptModelAsset>> assets = security.assets(tier);
    if (!assets)
        return fault(ScriptModelSecurityError::invalidManifest);
    const std::optional<QString> folder = ScriptModelTiers::directory(tier);
    // The one place in this class that creates the tier's folder.
    if (!folder || ScriptModelSecurity::safeDirectory(*folder, true))
        return fault(ScriptModelSecurityError::unsafeFile);

    // assets() yields only entries of at least one byte, so the total is positive and the
    // divisions below are sound.
    qint64 total = 0;
    for (const ScriptModelAsset& asset : *assets)
        total += asset.size;
    qint64 done = 0;
    for (const ScriptModelAsset& asset : *assets) {
        if (cancel.isCancelled())
            return ScriptModelFailure::cancellation();
        const QString target = *folder + QLatin1Char('/') + asset.name;
        // Any failure, a missing file included, means the entry has to be fetched. Cancellation
        // comes back the same way and is told apart next.
        if (security.verify(asset, target, &cancel)) {
            if (cancel.isCancelled())
                return ScriptModelFailure::cancellation();
            // With a total of 200, 50 done and 30 bytes of the current file received, the fraction
            // is 80 / 200 = 0.4. A local copy makes no such calls.
            const auto received = [&](qint64 bytes) {
                if (progress)
                    progress(double(done + bytes) / double(total),
                             asset.name + QStringLiteral(" · ") + fileStyleByteCount(bytes));
            };
            if (std::optional<ScriptModelFailure> failure =
                    fetch(security, asset, target, settings, received, cancel))
                return failure;
        }
        // Files that were already in place count too, so the fraction reaches 1 after the last
        // entry.
        done += asset.size;
        if (progress)
            progress(double(done) / double(total), QStringLiteral("Verified ") + asset.name);
    }
    return std::nullopt;
}

} // namespace pierlane
