#include "clipboard/ClipboardManagerThumbnailDecoder.h"

#include "platform/ImageCanvas.h"

#include <QBuffer>
#include <QImageReader>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Whether `data` is a PNG stream that runs, chunk by chunk, to its end
// chunk: a cut-off transfer or file is refused before it is decoded, instead
// of showing whatever part of it the decoder could make out.
bool completePNG(const QByteArray& data)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!data.startsWith(signature))
        return false;
    qsizetype at = signature.size();
    while (data.size() - at >= 12) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        // A chunk length has 31 bits.
        if (length > 0x7fffffffu)
            return false;
        const QByteArrayView type(data.constData() + at + 4, 4);
        const qint64 end = qint64(at) + 12 + qint64(length);
        if (end > data.size())
            return false;
        if (type == QByteArrayView("IEND"))
            return true;
        at = qsizetype(end);
    }
    return false;
}

bool cancelledNow(const std::atomic<bool>* cancelled)
{
    return cancelled && cancelled->load();
}

} // namespace

ClipboardManagerThumbnailDecoder::ClipboardManagerThumbnailDecoder()
    : m_relay(std::make_unique<QObject>())
{
    // Results are handed over on the application's thread, where the views live.
    if (QCoreApplication* application = QCoreApplication::instance())
        m_relay->moveToThread(application->thread());
}

ClipboardManagerThumbnailDecoder::~ClipboardManagerThumbnailDecoder() = default;

std::optional<QImage> ClipboardManagerThumbnailDecoder::decode(const QByteArray& data, int maxPixelSize,
                                                               const std::atomic<bool>* cancelled)
{
    if (cancelledNow(cancelled))
        return std::nullopt;
    if (data.isEmpty() || data.size() > inputLimit)
        return std::nullopt;
    if (maxPixelSize < 1 || maxPixelSize > largestSide)
        return std::nullopt;
    if (!completePNG(data))
        return std::nullopt;

    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // The header alone: nothing is decoded before both sides are known.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.width() > largestSide || size.height() < 1
        || size.height() > largestSide)
        return std::nullopt;
    if (cancelledNow(cancelled))
        return std::nullopt;
    // Decoded now, in a format the views draw without converting.
    QImage image = ImageCanvas::readScaledDown(reader, size, maxPixelSize);
    if (image.isNull())
        return std::nullopt;
    return image;
}

void ClipboardManagerThumbnailDecoder::image(const QByteArray& data, int maxPixelSize, Cancellation cancelled,
                                             QObject* receiver, std::function<void(std::optional<QImage>)> deliver)
{
    if (!cancelled)
        cancelled = std::make_shared<std::atomic<bool>>(false);
    QObject* relay = m_relay.get();
    // The receiver is only looked at on its own thread, in the relayed call.
    m_queue.run([data, maxPixelSize, cancelled, relay, receiver = QPointer<QObject>(receiver),
                  deliver = std::move(deliver)]() mutable {
        std::optional<QImage> result = decode(data, maxPixelSize, cancelled.get());
        if (cancelled->load())
            return;
        QMetaObject::invokeMethod(
            relay,
            [cancelled, receiver, deliver = std::move(deliver), result = std::move(result)]() mutable {
                if (receiver && !cancelled->load())
                    deliver(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void ClipboardManagerThumbnailDecoder::run(std::function<void()> job)
{
    m_queue.run(std::move(job));
}

void ClipboardManagerThumbnailDecoder::waitForDone()
{
    m_queue.waitForDone();
}

} // namespace pierlane
