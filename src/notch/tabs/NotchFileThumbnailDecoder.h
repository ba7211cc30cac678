#pragma once

// The one decoder of file previews for the notch's tabs: a shelf file's card
// and detail show what it gives. Every request of the whole program runs on
// its one background worker, one at a time, and recent previews stay in a
// small memory cache.
//
// A file is opened once, without waiting (a FIFO or a device put in its
// place is refused at once instead of holding the worker, and with it every
// preview, forever), its kind, size and date taken from that descriptor, and
// at most largestFile bytes read from it; only those bytes are decoded. A
// PDF shows its first page over white, any other file goes to the image
// readers, which give a picture for images and nothing for other documents.
// Every failure gives nothing; nothing is reported or logged.

#include "foundation/SerialWorker.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace pierlane {

class PdfPageRenderer;

struct NotchFileThumbnailDecoderSettings {
    // Draws PDF pages; absent: no PDF gets a preview.
    PdfPageRenderer* pdf = nullptr;
    // Which URLs may be opened at all (the shelf's rule); absent: any local
    // file.
    std::function<bool(const QUrl&)> admits;
};

class NotchFileThumbnailDecoder {
public:
    // The longest side the views ask for, in pixels (96 points at two
    // pixels per point).
    static constexpr int previewSize = 192;
    static constexpr int displayScale = 2;
    // The pixel sizes a request may ask for.
    static constexpr int smallestPixelSize = 1;
    static constexpr int largestPixelSize = 256;
    // Larger files, and empty ones, are refused.
    static constexpr qint64 largestFile = 33'554'432;
    // Images with more pixels are refused before they are decoded.
    static constexpr qint64 largestImage = 100'000'000;
    static constexpr int cacheCount = 48;
    static constexpr qint64 cacheCost = 8'388'608;

    // Set by the requester when it no longer wants the result.
    using Cancellation = std::shared_ptr<std::atomic<bool>>;

    using Settings = NotchFileThumbnailDecoderSettings;

    NotchFileThumbnailDecoder();
    explicit NotchFileThumbnailDecoder(Settings settings);
    // Waits for the request being decoded; queued ones are dropped.
    ~NotchFileThumbnailDecoder();
    NotchFileThumbnailDecoder(const NotchFileThumbnailDecoder&) = delete;
    NotchFileThumbnailDecoder& operator=(const NotchFileThumbnailDecoder&) = delete;

    // Decodes on the worker after every earlier request, then calls
    // `deliver` on the main thread, unless `cancelled` was set by then or
    // `receiver` (an object of the main thread) is gone.
    void image(const QUrl& url, int maxPixelSize, Cancellation cancelled, QObject* receiver,
               std::function<void(std::optional<QImage>)> deliver);

    // The preview of `url` at most `maxPixelSize` on its longer side, from
    // the cache or decoded; what the worker runs. Call it on one thread at a
    // time only (the cache is not guarded).
    std::optional<QImage> thumbnail(const QUrl& url, int maxPixelSize, const std::atomic<bool>* cancelled = nullptr);

    // The cache's key of a file of `size` bytes last modified `modified`
    // (seconds since 1970, none when unknown) asked at `maxPixelSize`.
    static QString cacheKey(const QUrl& url, qint64 size, std::optional<double> modified, int maxPixelSize);

    // The image in `bytes` with its longer side at most `maxPixelSize`
    // (never enlarged), turned upright by its orientation; nothing when it
    // is no complete image the readers know or has more than largestImage
    // pixels. Any thread.
    static std::optional<QImage> decodeImage(const QByteArray& bytes, int maxPixelSize);
    // The first page of the PDF in `bytes` over white with its longer side
    // `size` pixels; nothing when it does not open, is encrypted or has no
    // drawable first page.
    static std::optional<QImage> renderPdf(PdfPageRenderer& renderer, const QByteArray& bytes, int size);

    // The number of previews held, for tests.
    int cachedCount() const { return int(m_cache.size()); }
    qint64 cachedCost() const { return m_cost; }

    // Blocks until every request submitted so far has been decoded; their
    // results still arrive through the receivers' event loops.
    void waitForDone();

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost = 0;
    };
    const QImage* cached(const QString& key);
    void store(const QString& key, const QImage& image);

    Settings m_settings;
    std::list<Entry> m_cache; // most recent first
    qint64 m_cost = 0;
    // Declared last so that it goes first: the running request still uses
    // the cache.
    SerialWorker m_queue;
};

} // namespace pierlane
