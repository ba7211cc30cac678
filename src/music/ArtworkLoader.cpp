/*
 * Fetches cover art from a file or web address on pool threads and turns it into a thumbnail and a
 * palette. A load passes through address checks, a size-capped read and a decode that inspects the
 * header before any pixels; the first step that fails sets the failure in the result. Finished
 * results are queued back to the loader's own thread and emitted there. One shared atomic flag,
 * set on destruction, tells running loads to stop, and limits and policy are copied into each job
 * when it is submitted.
 */
#include "music/ArtworkLoader.h"

#include "platform/IpAddressText.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace pierlane {

namespace {

bool artworkWasCancelled(const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    // A null flag means that the load cannot be cancelled.
    return cancelled && cancelled->load();
}

// The formats a cover may come in; anything else (vector formats that could
// reach for other files among them) is not read.
bool artworkFormatAccepted(const QByteArray& format)
{
    static const QByteArray accepted[] = {"png", "jpeg", "jpg", "gif", "bmp", "webp", "tiff", "tif"};
    const QByteArray lower = format.toLower();
    return std::find(std::begin(accepted), std::end(accepted), lower) != std::end(accepted);
}

} // namespace

ArtworkLoader::ArtworkLoader(std::shared_ptr<HttpTransport> http, QObject* parent)
    : QObject(parent)
    , m_http(std::move(http))
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    qRegisterMetaType<pierlane::ArtworkResult>();
    // Two loads may run at once, so results can arrive in a different order from the requests; the
    // generation and address in each result tell them apart.
    m_pool.setMaxThreadCount(2);
}

ArtworkLoader::~ArtworkLoader()
{
    // The flag has to be set before the wait: a web request polls it and ends early, where
    // otherwise destruction could block until the request's deadline.
    m_cancelled->store(true);
    m_pool.waitForDone();
}

void ArtworkLoader::load(const QString& address, const QUuid& generation)
{
    // These copies are taken on the calling thread, so the job never reads the members and a later
    // change affects only later loads.
    const ArtworkLimits limits = m_limits;
    const ArtworkSchemePolicy policy = m_policy;
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    m_pool.start([this, http = m_http, address, generation, limits, policy, cancelled] {
        ArtworkResult result = loadNow(http.get(), address, generation, limits, policy, cancelled);
        if (artworkWasCancelled(cancelled))
            return;
        // The destructor waits for this task, so `this` is alive here; a
        // queued call still pending when it goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { emit loaded(result); }, Qt::QueuedConnection);
    });
}

ArtworkResult ArtworkLoader::loadNow(HttpTransport* http, const QString& address, const QUuid& generation, const ArtworkLimits& limits,
                                     const ArtworkSchemePolicy& policy,
                                     const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    ArtworkResult result;
    // Filled in before anything can fail, so a failed result can still be matched to its request.
    result.generation = generation;
    result.address = address;
    const Bytes bytes = readAddress(http, address, limits, policy, cancelled);
    if (bytes.failure != ArtworkFailure::none) {
        result.failure = bytes.failure;
        return result;
    }
    // Cancellation may have come during a file read, which does not look at the flag; checking
    // here saves the decode.
    if (artworkWasCancelled(cancelled)) {
        result.failure = ArtworkFailure::cancelled;
        return result;
    }
    decode(bytes.data, limits, result);
    return result;
}

ArtworkLoader::Bytes ArtworkLoader::readAddress(HttpTransport* http, const QString& address, const ArtworkLimits& limits,
                                                const ArtworkSchemePolicy& policy,
                                                const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    const QUrl url(address, QUrl::StrictMode);
    // A relative address has no scheme to choose a reader by, so it is refused along with
    // malformed ones.
    if (!url.isValid() || url.isRelative())
        return {{}, ArtworkFailure::unsupportedAddress};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        // Only this machine's files: a host other than the local one names
        // a remote share.
        const QString host = url.host();
        if (!policy.allowFile || !(host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0))
            return {{}, ArtworkFailure::unsupportedAddress};
        // The path alone: the host, checked above, is this machine.
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
            return {{}, ArtworkFailure::unsupportedAddress};
        return readLocalFile(path, limits.maxBytes);
    }
    if (scheme == QLatin1String("https")) {
        if (!policy.allowHttps || url.host().isEmpty())
            return {{}, ArtworkFailure::unsupportedAddress};
        return readHttp(http, url, limits, cancelled);
    }
    // Plain http needs both the policy's permission and a host accepted as loopback; every other
    // scheme falls through to the refusal below.
    if (scheme == QLatin1String("http") && policy.allowLoopbackHttp && isLoopbackHost(url.host()))
        return readHttp(http, url, limits, cancelled);
    return {{}, ArtworkFailure::unsupportedAddress};
}

ArtworkLoader::Bytes ArtworkLoader::readLocalFile(const QString& path, qint64 maxBytes)
{
    // Opened without blocking (a FIFO would wait for a writer) and checked
    // on the open descriptor, so what is read is what was checked.
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A missing path counts as not being a regular file; other errors, such as denied permission,
    // count as unreadable.
    if (fd < 0)
        return {{}, errno == ENOENT || errno == ENOTDIR ? ArtworkFailure::notRegularFile : ArtworkFailure::unreadable};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return {{}, ArtworkFailure::unreadable};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {{}, ArtworkFailure::notRegularFile};
    }
    // Refuses a file already known to be over the cap before any buffer is allocated for it.
    if (info.st_size > maxBytes) {
        ::close(fd);
        return {{}, ArtworkFailure::tooManyBytes};
    }
    QByteArray data;
    // One byte beyond the cap tells a file that grew since fstat.
    const qint64 wanted = maxBytes + 1;
    // One spare byte lets the end be seen without growing the buffer: a 1000-byte file gets 1001
    // bytes, the first read can fill 1000 and the next returns 0.
    data.resize(qsizetype(std::min<qint64>(wanted, std::max<qint64>(info.st_size, 0) + 1)));
    qint64 total = 0;
    for (;;) {
        if (total == data.size()) {
            if (total >= wanted)
                break;
            // Reached when the file holds more than fstat reported. The buffer doubles, starting
            // from at least 4096 bytes, but never exceeds the cap plus one.
            data.resize(qsizetype(std::min<qint64>(wanted, std::max<qint64>(total * 2, 4096))));
        }
        const ssize_t got = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR)
                continue;
            ::close(fd);
            return {{}, ArtworkFailure::unreadable};
        }
        if (got == 0)
            break;
        total += got;
    }
    ::close(fd);
    if (total > maxBytes)
        return {{}, ArtworkFailure::tooManyBytes};
    // Cuts off the unused tail of the buffer, which would otherwise be passed on as image data.
    data.resize(qsizetype(total));
    return {data, ArtworkFailure::none};
}

// Makes an asynchronous exchange look synchronous by running a local event loop until the exchange
// ends, a limit is hit, the deadline passes or the load is cancelled. The handlers and timers only
// record what happened in local flags; the failure is chosen from them after the loop.
ArtworkLoader::Bytes ArtworkLoader::readHttp(HttpTransport* http, const QUrl& url, const ArtworkLimits& limits,
                                             const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    // An exchange of its own for this one request, on this thread: no shared
    // cache, no cookies sent or kept, redirections answered, never followed.
    HttpRequest request;
    request.url = url;
    request.idleTimeoutMs = std::max(1, limits.timeoutMs);

    QByteArray data;
    bool overCap = false;
    bool redirected = false;
    bool timedOut = false;
    bool stopped = false;
    std::optional<HttpOutcome> outcome;
    QEventLoop loop;
    std::unique_ptr<HttpExchange> exchange;
    const auto stop = [&] {
        exchange.reset();
        loop.quit();
    };
    exchange = startHttpExchange(
        http, request,
        HttpHandlers{[&](const HttpHead& head) {
                         if (head.status >= 300 && head.status < 400) {
                             redirected = true;
                             return stop();
                         }
                         // A declared length over the cap ends the request before its body is
                         // collected; the chunk handler below enforces the cap on the bytes that
                         // really arrive.
                         if (head.contentLength() > limits.maxBytes) {
                             overCap = true;
                             stop();
                         }
                     },
                     [&](const QByteArray& chunk) {
                         // Keeps at most one byte beyond the cap, enough to detect the excess.
                         // With a cap of 1000 and 990 bytes held, a chunk of 50 contributes 11.
                         data += chunk.left(limits.maxBytes + 1 - data.size());
                         if (data.size() > limits.maxBytes) {
                             overCap = true;
                             stop();
                         }
                     },
                     [&](const HttpOutcome& ended) {
                         outcome = ended;
                         if (ended.status && *ended.status >= 300 && *ended.status < 400)
                             redirected = true;
                         loop.quit();
                     }});

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        stop();
    });
    // Limits the whole request, while the idle timeout covers only silence: a server sending a few
    // bytes now and then would never trip the latter. The maximum keeps a zero or negative limit
    // at 1 ms.
    deadline.start(std::max(1, limits.timeoutMs));
    QTimer cancelCheck;
    QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [&] {
        if (artworkWasCancelled(cancelled)) {
            stopped = true;
            stop();
        }
    });
    // The flag is a plain atomic that cannot wake the loop, so it is polled; a cancelled load
    // notices within about 50 ms.
    cancelCheck.start(50);

    // Without an exchange there is nothing to wait for, and the checks below decide from what has
    // been recorded.
    if (exchange)
        loop.exec();
    exchange.reset();

    // The specific reasons come before the outcome check, because stop() ends the exchange early
    // and usually leaves no outcome, which alone would read as unreadable.
    if (stopped)
        return {{}, ArtworkFailure::cancelled};
    if (overCap)
        return {{}, ArtworkFailure::tooManyBytes};
    if (redirected)
        return {{}, ArtworkFailure::redirected};
    if (timedOut || (outcome && outcome->failure == HttpFailure::timedOut))
        return {{}, ArtworkFailure::timedOut};
    if (!outcome || outcome->failure != HttpFailure::none)
        return {{}, ArtworkFailure::unreadable};
    return {data, ArtworkFailure::none};
}

void ArtworkLoader::decode(const QByteArray& data, const ArtworkLimits& limits, ArtworkResult& into)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        into.failure = ArtworkFailure::unreadable;
        return;
    }
    QImageReader reader(&buffer);
    // The bytes choose the decoder, so the format tested below is the one detected in the data.
    reader.setDecideFormatFromContent(true);
    // A stored orientation is applied while reading. A quarter turn only swaps width and height,
    // so the side and pixel limits hold either way.
    reader.setAutoTransform(true);
    // Megabytes the decoder may allocate; the dimension check below keeps
    // well inside it.
    reader.setAllocationLimit(int(std::min<qint64>(1024, limits.maxPixels * 4 / 1'000'000 + 16)));
    if (!reader.canRead() || !artworkFormatAccepted(reader.format())) {
        into.failure = ArtworkFailure::notAnImage;
        return;
    }
    // The size from the header, before any pixel is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        into.failure = ArtworkFailure::notAnImage;
        return;
    }
    // The product is computed in 64 bits, since two large sides could overflow an int and slip
    // under the pixel limit.
    if (size.width() > limits.maxSide || size.height() > limits.maxSide
        || qint64(size.width()) * size.height() > limits.maxPixels) {
        into.failure = ArtworkFailure::tooLarge;
        return;
    }
    const int side = std::max(1, limits.thumbnailSide);
    const int longest = std::max(size.width(), size.height());
    // Smaller pictures keep their size; nothing is enlarged.
    if (longest > side) {
        // The longest side becomes `side`; the other keeps the shape,
        // rounded to the nearest pixel.
        const double factor = double(side) / longest;
        // With a side of 256, 3000 x 1000 becomes 256 x 85. For 5000 x 3 the height rounds to 0
        // and is raised to 1, as an empty size could not hold a picture.
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * factor))),
                                   std::max(1, int(std::lround(size.height() * factor)))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        into.failure = ArtworkFailure::notAnImage;
        return;
    }
    // Taken from the already reduced image, and before the move below empties it. A picture with
    // no usable colours still succeeds, just without a palette.
    into.palette = AlbumPalette::extract(image);
    into.thumbnail = std::move(image);
    into.failure = ArtworkFailure::none;
}

} // namespace pierlane

namespace pierlane {

ArtworkFetch ArtworkLoader::fetchOver(std::shared_ptr<HttpTransport> http)
{
    // The captured shared pointer keeps the transport alive as long as the returned function
    // exists. Each call blocks its thread until the request ends and returns raw bytes, with no
    // decoding.
    return [http = std::move(http)](const QUrl& address, const ArtworkLimits& limits,
                                    const std::shared_ptr<std::atomic<bool>>& cancelled) {
        return readHttp(http.get(), address, limits, cancelled);
    };
}

} // namespace pierlane
