#include "music/ArtworkLoader.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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
    return cancelled && cancelled->load();
}

bool artworkHostIsLoopback(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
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

ArtworkLoader::ArtworkLoader(QObject* parent)
    : QObject(parent)
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    qRegisterMetaType<pierlane::ArtworkResult>();
    m_pool.setMaxThreadCount(2);
}

ArtworkLoader::~ArtworkLoader()
{
    m_cancelled->store(true);
    m_pool.waitForDone();
}

void ArtworkLoader::load(const QString& address, const QUuid& generation)
{
    const ArtworkLimits limits = m_limits;
    const ArtworkSchemePolicy policy = m_policy;
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    m_pool.start([this, address, generation, limits, policy, cancelled] {
        ArtworkResult result = loadNow(address, generation, limits, policy, cancelled);
        if (artworkWasCancelled(cancelled))
            return;
        // The destructor waits for this task, so `this` is alive here; a
        // queued call still pending when it goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { emit loaded(result); }, Qt::QueuedConnection);
    });
}

ArtworkResult ArtworkLoader::loadNow(const QString& address, const QUuid& generation, const ArtworkLimits& limits,
                                     const ArtworkSchemePolicy& policy,
                                     const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    ArtworkResult result;
    result.generation = generation;
    result.address = address;
    const Bytes bytes = readAddress(address, limits, policy, cancelled);
    if (bytes.failure != ArtworkFailure::none) {
        result.failure = bytes.failure;
        return result;
    }
    if (artworkWasCancelled(cancelled)) {
        result.failure = ArtworkFailure::cancelled;
        return result;
    }
    decode(bytes.data, limits, result);
    return result;
}

ArtworkLoader::Bytes ArtworkLoader::readAddress(const QString& address, const ArtworkLimits& limits,
                                                const ArtworkSchemePolicy& policy,
                                                const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    const QUrl url(address, QUrl::StrictMode);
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
        return readHttp(url, limits, cancelled);
    }
    if (scheme == QLatin1String("http") && policy.allowLoopbackHttp && artworkHostIsLoopback(url.host()))
        return readHttp(url, limits, cancelled);
    return {{}, ArtworkFailure::unsupportedAddress};
}

ArtworkLoader::Bytes ArtworkLoader::readLocalFile(const QString& path, qint64 maxBytes)
{
    // Opened without blocking (a FIFO would wait for a writer) and checked
    // on the open descriptor, so what is read is what was checked.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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
    if (info.st_size > maxBytes) {
        ::close(fd);
        return {{}, ArtworkFailure::tooManyBytes};
    }
    QByteArray data;
    // One byte beyond the cap tells a file that grew since fstat.
    const qint64 wanted = maxBytes + 1;
    data.resize(qsizetype(std::min<qint64>(wanted, std::max<qint64>(info.st_size, 0) + 1)));
    qint64 total = 0;
    for (;;) {
        if (total == data.size()) {
            if (total >= wanted)
                break;
            data.resize(qsizetype(std::min<qint64>(wanted, std::max<qint64>(total * 2, 4096))));
        }
        const ssize_t got = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (got < 0) {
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
    data.resize(qsizetype(total));
    return {data, ArtworkFailure::none};
}

ArtworkLoader::Bytes ArtworkLoader::readHttp(const QUrl& url, const ArtworkLimits& limits,
                                             const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    // A manager of its own for this one request, on this thread: no shared
    // cache, no cookies sent or kept, redirections answered, never followed.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(std::max(1, limits.timeoutMs));

    QNetworkReply* reply = manager.get(request);
    QByteArray data;
    bool overCap = false;
    bool redirected = false;
    bool timedOut = false;
    bool stopped = false;

    const auto statusIsRedirect = [reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 300 && status < 400;
    };
    const auto take = [&] {
        if (overCap || redirected || !reply->isOpen())
            return;
        const QByteArray chunk = reply->read(limits.maxBytes + 1 - data.size());
        data += chunk;
        if (data.size() > limits.maxBytes) {
            overCap = true;
            reply->abort();
        }
    };

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (statusIsRedirect()) {
            redirected = true;
            reply->abort();
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes) {
            overCap = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(std::max(1, limits.timeoutMs));
    QTimer cancelCheck;
    QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [&] {
        if (artworkWasCancelled(cancelled)) {
            stopped = true;
            reply->abort();
        }
    });
    cancelCheck.start(50);

    if (!reply->isFinished())
        loop.exec();
    take();
    const QNetworkReply::NetworkError error = reply->error();
    const bool redirectStatus = statusIsRedirect();
    delete reply;

    if (stopped)
        return {{}, ArtworkFailure::cancelled};
    if (overCap)
        return {{}, ArtworkFailure::tooManyBytes};
    if (redirected || redirectStatus)
        return {{}, ArtworkFailure::redirected};
    if (timedOut || error == QNetworkReply::TimeoutError
        || (error == QNetworkReply::OperationCanceledError))
        return {{}, ArtworkFailure::timedOut};
    if (error != QNetworkReply::NoError)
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
    reader.setDecideFormatFromContent(true);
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
    if (size.width() > limits.maxSide || size.height() > limits.maxSide
        || qint64(size.width()) * size.height() > limits.maxPixels) {
        into.failure = ArtworkFailure::tooLarge;
        return;
    }
    const int side = std::max(1, limits.thumbnailSide);
    const int longest = std::max(size.width(), size.height());
    if (longest > side) {
        // The longest side becomes `side`; the other keeps the shape,
        // rounded to the nearest pixel.
        const double factor = double(side) / longest;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * factor))),
                                   std::max(1, int(std::lround(size.height() * factor)))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        into.failure = ArtworkFailure::notAnImage;
        return;
    }
    into.palette = AlbumPalette::extract(image);
    into.thumbnail = std::move(image);
    into.failure = ArtworkFailure::none;
}

} // namespace pierlane
