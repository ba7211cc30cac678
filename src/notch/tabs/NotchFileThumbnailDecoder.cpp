/*
 * Turns a local file into a small preview image and keeps recent ones in memory. thumbnail is the
 * whole path: it opens and examines the file, looks in the cache, reads the bytes, sends them to
 * renderPdf or decodeImage and stores the result. image runs that path on the queue and posts the
 * answer towards its receiver. A shared atomic flag lets a request be given up, and it is tested
 * between the costly steps rather than within them.
 */
#include "notch/tabs/NotchFileThumbnailDecoder.h"

#include "foundation/FileDescriptor.h"
#include "foundation/MainThreadHandOff.h"
#include "foundation/SafeFileRead.h"
#include "platform/ImageCanvas.h"
#include "platform/PdfPageRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace pierlane {

namespace {

bool cancelledNow(const std::atomic<bool>* cancelled)
{
    return cancelled && cancelled->load();
}

// Room for the whole picture the readers would allocate at the largest
// image, in the reader's unit (MiB).
constexpr int allocationLimitMiB = int((NotchFileThumbnailDecoder::largestImage * 4 + (1 << 20) - 1) >> 20);

// Goes by the name, not the content: a PDF under another extension is given to the image reader.
bool isPdf(const QUrl& url)
{
    return QFileInfo(url.path()).suffix().toLower() == QLatin1String("pdf");
}

} // namespace

NotchFileThumbnailDecoder::NotchFileThumbnailDecoder()
    : NotchFileThumbnailDecoder(Settings{})
{
}

NotchFileThumbnailDecoder::NotchFileThumbnailDecoder(Settings settings)
    : m_settings(std::move(settings))
{
}

NotchFileThumbnailDecoder::~NotchFileThumbnailDecoder() = default;

// Size and modification time are part of the key, so an edited file misses its old preview, which
// then ages out of the cache. The path is cleaned first, so "/a/./b.png" and "/a/b.png" share an
// entry. Each requested pixel size has an entry of its own.
QString NotchFileThumbnailDecoder::cacheKey(const QUrl& url, qint64 size, std::optional<double> modified,
                                            int maxPixelSize)
{
    const QUrl standardized = QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
    const QString date = modified ? QString::number(*modified, 'f', 9) : QStringLiteral("0.0");
    return standardized.toString(QUrl::FullyEncoded) + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')
           + date + QLatin1Char('|') + QString::number(maxPixelSize);
}

std::optional<QImage> NotchFileThumbnailDecoder::decodeImage(const QByteArray& bytes, int maxPixelSize)
{
    if (bytes.isEmpty() || maxPixelSize < smallestPixelSize || maxPixelSize > largestPixelSize)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright. A
    // quarter turn swaps the sides but not the longer one, so maxPixelSize still holds.
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMiB);
    // The header alone: nothing is decoded before both sides are known.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1)
        return std::nullopt;
    // Widened before multiplying: two large int sides would overflow, and the limit would then be
    // compared with a meaningless number.
    if (qint64(size.width()) * qint64(size.height()) > largestImage)
        return std::nullopt;
    QImage image = ImageCanvas::readScaledDown(reader, size, maxPixelSize);
    // A file whose frames disagree with its header (a GIF's screen against
    // its image) can come out larger than asked: it is brought down here.
    if (!image.isNull() && std::max(image.width(), image.height()) > maxPixelSize)
        image = image.scaled(QSize(maxPixelSize, maxPixelSize), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> NotchFileThumbnailDecoder::renderPdf(PdfPageRenderer& renderer, const QByteArray& bytes,
                                                           int size)
{
    if (bytes.isEmpty() || size < smallestPixelSize || size > largestPixelSize)
        return std::nullopt;
    PdfOpenResult opened = renderer.open(bytes);
    if (opened.status != PdfOpenResult::Status::opened || !opened.document || opened.document->pageCount() < 1)
        return std::nullopt;
    // The first page stands for the document. Its sides are divided by below, so zero, negative
    // and non-finite ones are turned away.
    const QSizeF box = opened.document->pageSize(0);
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()) || box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    // The longer side becomes `size`, also for a page that has to grow. A page of 600 by 800
    // points at size 200 has the scale 0.25 and gives 150 by 200 pixels.
    const double scale = double(size) / std::max(box.width(), box.height());
    // Rounded up, but never a pixel past `size` for a rounding error of the
    // scale itself (600 * (191 / 600.0) is a hair above 191).
    const auto pixelsOf = [scale](double points) { return std::max(1, int(std::ceil(points * scale - 1e-6))); };
    const QSize pixels(pixelsOf(box.width()), pixelsOf(box.height()));
    // The renderer draws the page over opaque white.
    QImage page = opened.document->render(0, pixels);
    if (page.isNull())
        return std::nullopt;
    if (page.format() != QImage::Format_ARGB32_Premultiplied)
        page = page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return page;
}

// A hit moves to the front, which is what makes the back the least recently used. splice relinks
// the entry without copying it. The pointer leads into the list and holds only until that entry is
// evicted, so callers copy the image at once. As even a lookup changes the list, calls must not
// overlap.
const QImage* NotchFileThumbnailDecoder::cached(const QString& key)
{
    for (auto entry = m_cache.begin(); entry != m_cache.end(); ++entry) {
        if (entry->key == key) {
            m_cache.splice(m_cache.begin(), m_cache, entry);
            return &m_cache.front().image;
        }
    }
    return nullptr;
}

// Does not look for an existing entry with this key: thumbnail gets here only after cached has
// missed.
void NotchFileThumbnailDecoder::store(const QString& key, const QImage& image)
{
    // The cost is the size of the pixels in memory: 256 by 256 at four bytes each costs 262144.
    const qint64 cost = qint64(image.bytesPerLine()) * image.height();
    // An image dearer than the whole budget would push out every other entry and then itself.
    if (cost > cacheCost)
        return;
    m_cache.push_front({key, image, cost});
    m_cost += cost;
    // The least recently used previews leave first.
    while (int(m_cache.size()) > cacheCount || m_cost > cacheCost) {
        m_cost -= m_cache.back().cost;
        m_cache.pop_back();
    }
}

std::optional<QImage> NotchFileThumbnailDecoder::thumbnail(const QUrl& url, int maxPixelSize,
                                                           const std::atomic<bool>* cancelled)
{
    // These tests need no disk access, so a refused URL is never opened. Without an admits
    // function every local file passes.
    if (cancelledNow(cancelled) || !url.isLocalFile() || (m_settings.admits && !m_settings.admits(url)))
        return std::nullopt;
    if (maxPixelSize < smallestPixelSize || maxPixelSize > largestPixelSize)
        return std::nullopt;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    if (path.isEmpty())
        return std::nullopt;
    // One open, never waiting: what is examined below is what is read.
    const OwnedDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return std::nullopt;
    struct stat info {};
    // Asked of the open descriptor, not the path, so a file swapped under the same name cannot
    // slip between the test and the read. Directories, pipes and devices end here, as do empty and
    // oversized files.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > largestFile)
        return std::nullopt;
    const double modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    const QString key = cacheKey(url, qint64(info.st_size), modified, maxPixelSize);
    // Looked up before the read, so a hit costs only the open and the fstat.
    if (const QImage* hit = cached(key))
        return *hit;

    QByteArray bytes;
    int error = 0;
    if (SafeFileRead::readToEnd(fd.get(), largestFile, qint64(info.st_size), bytes, error)
            != SafeFileRead::DescriptorRead::read
        || bytes.isEmpty())
        return std::nullopt;
    // The read may have taken a while; decoding is spared if the request was given up in the
    // meantime.
    if (cancelledNow(cancelled))
        return std::nullopt;
    std::optional<QImage> image;
    if (isPdf(url)) {
        // Without a renderer a PDF has no preview; it is not tried as an image instead.
        if (m_settings.pdf)
            image = renderPdf(*m_settings.pdf, bytes, maxPixelSize);
    } else {
        image = decodeImage(bytes, maxPixelSize);
    }
    // A request given up meanwhile leaves nothing behind.
    if (cancelledNow(cancelled) || !image)
        return std::nullopt;
    store(key, *image);
    return image;
}

// `deliver` gets an empty value when no preview could be made, but is not called at all once the
// request is cancelled. The job uses this object, which must therefore live until the job has run.
void NotchFileThumbnailDecoder::image(const QUrl& url, int maxPixelSize, Cancellation cancelled, QObject* receiver,
                                      std::function<void(std::optional<QImage>)> deliver)
{
    // Both lambdas read the flag without a null test, so a caller who passes none gets one that
    // stays false.
    if (!cancelled)
        cancelled = std::make_shared<std::atomic<bool>>(false);
    m_queue.run([this, url, maxPixelSize, cancelled, receiver = QPointer<QObject>(receiver),
                 deliver = std::move(deliver)]() mutable {
        std::optional<QImage> result = thumbnail(url, maxPixelSize, cancelled.get());
        postWhileAlive(receiver, [cancelled, deliver = std::move(deliver), result = std::move(result)]() mutable {
            // Tested again on delivery, as the request may have been cancelled after the result
            // was posted.
            if (!cancelled->load())
                deliver(std::move(result));
        });
    });
}

void NotchFileThumbnailDecoder::waitForDone()
{
    m_queue.waitForDone();
}

} // namespace pierlane
