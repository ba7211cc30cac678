#include "tools/conversion/ImageCodecs.h"

#include "foundation/TaskCancellation.h"
#include "platform/ImageCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace pierlane {

namespace {

bool startsWith(const QByteArray& data, const char* signature, qsizetype size, qsizetype at = 0)
{
    return data.size() >= at + size && std::memcmp(data.constData() + at, signature, size_t(size)) == 0;
}

// The brands of an ISO base media file that hold a HEVC-coded still image.
bool isHeifBrand(const QByteArray& brand)
{
    static constexpr const char* brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    for (const char* known : brands) {
        if (brand == known)
            return true;
    }
    return false;
}

// The Qt format of each type a signature names. Asking Qt's lists instead
// loads every image plugin (and its libraries) to learn what each reads,
// some 15 libraries on a process's first decode of a PNG.
QByteArray signatureFormat(const QString& type)
{
    static constexpr std::pair<const char*, const char*> formats[] = {
        {"image/png", "png"}, {"image/jpeg", "jpeg"}, {"image/gif", "gif"},
        {"image/bmp", "bmp"}, {"image/tiff", "tiff"}, {"image/webp", "webp"},
    };
    for (const auto& [name, format] : formats) {
        if (type == QLatin1String(name))
            return format;
    }
    return {};
}

QByteArray qtFormat(const QString& type)
{
    if (QByteArray format = signatureFormat(type); !format.isEmpty())
        return format;
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(type.toLatin1());
    if (!formats.isEmpty())
        return formats.first();
    const QList<QByteArray> writable = QImageWriter::imageFormatsForMimeType(type.toLatin1());
    return writable.isEmpty() ? QByteArray() : writable.first();
}

QSet<QString> qtTypes(const QList<QByteArray>& types)
{
    QSet<QString> names;
    for (const QByteArray& type : types)
        names.insert(QString::fromLatin1(type));
    return names;
}

// A JPEG whose end-of-image marker is missing was cut short: Qt's decoder
// fills the missing rows with grey instead of failing, and half a picture
// would pass for a whole one.
bool jpegIsComplete(const QByteArray& data)
{
    qsizetype end = data.size();
    while (end > 0 && data.at(end - 1) == '\0')
        --end;
    return end >= 2 && uchar(data.at(end - 2)) == 0xFF && uchar(data.at(end - 1)) == 0xD9;
}

QImage thirtyTwoBit(QImage image)
{
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage withinSide(QImage image, int maxSide)
{
    if (maxSide > 0 && !image.isNull() && std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

ImageCodecs::ImageCodecs(QList<const ImageCodec*> codecs)
    : m_codecs(std::move(codecs))
{
}

QSet<QString> ImageCodecs::readableTypes() const
{
    QSet<QString> types = qtTypes(QImageReader::supportedMimeTypes());
    for (const ImageCodec* codec : m_codecs) {
        if (codec->canRead())
            types.insert(codec->mimeType());
    }
    return types;
}

QSet<QString> ImageCodecs::writableTypes() const
{
    QSet<QString> types = qtTypes(QImageWriter::supportedMimeTypes());
    for (const ImageCodec* codec : m_codecs) {
        if (codec->canWrite())
            types.insert(codec->mimeType());
    }
    return types;
}

QString ImageCodecs::signatureType(const QByteArray& data)
{
    if (startsWith(data, "\x89PNG\r\n\x1a\n", 8))
        return QStringLiteral("image/png");
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        return QStringLiteral("image/jpeg");
    if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        return QStringLiteral("image/gif");
    if (startsWith(data, "BM", 2) && data.size() >= 26)
        return QStringLiteral("image/bmp");
    if (startsWith(data, "II*\0", 4) || startsWith(data, "MM\0*", 4))
        return QStringLiteral("image/tiff");
    if (startsWith(data, "RIFF", 4) && startsWith(data, "WEBP", 4, 8))
        return QStringLiteral("image/webp");
    if (startsWith(data, "ftyp", 4, 4) && data.size() >= 12 && isHeifBrand(data.mid(8, 4)))
        return QStringLiteral("image/heif");
    if (startsWith(data, "\0\0\0\x0cjP  \r\n\x87\n", 12) || startsWith(data, "\xFF\x4F\xFF\x51", 4))
        return QStringLiteral("image/jp2");
    return {};
}

QString ImageCodecs::sniff(const QByteArray& data) const
{
    const QString bySignature = signatureType(data);
    if (!bySignature.isEmpty())
        return bySignature;
    if (data.isEmpty())
        return {};
    const QMimeType byContent = QMimeDatabase().mimeTypeForData(data);
    if (byContent.isValid() && !byContent.isDefault()
        && QImageReader::supportedMimeTypes().contains(byContent.name().toLatin1()))
        return byContent.name();
    return {};
}

const ImageCodec* ImageCodecs::readerFor(const QString& type) const
{
    for (const ImageCodec* codec : m_codecs) {
        if (codec->canRead() && codec->mimeType() == type)
            return codec;
    }
    return nullptr;
}

const ImageCodec* ImageCodecs::writerFor(const QString& type) const
{
    for (const ImageCodec* codec : m_codecs) {
        if (codec->canWrite() && codec->mimeType() == type)
            return codec;
    }
    return nullptr;
}

std::variant<ImageCodecs::Probe, ImageCodecs::ProbeFailure> ImageCodecs::probe(const QByteArray& data) const
{
    const QString type = sniff(data);
    if (type.isEmpty())
        return ProbeFailure::unsupported;
    if (const ImageCodec* codec = readerFor(type)) {
        const std::optional<ImageCodecProbe> declared = codec->probe(data);
        if (!declared || !declared->size.isValid())
            return ProbeFailure::malformed;
        return Probe{type, std::max(declared->imageCount, 1), declared->size};
    }
    const QByteArray format = qtFormat(type);
    if (format.isEmpty())
        return ProbeFailure::unsupported;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The type is known: only its own decoder is asked, never every
    // plugin in turn (each loaded with its libraries on a first read).
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) {
        // No decoder for the format at all (its plugin is not installed).
        return reader.error() == QImageReader::UnsupportedFormatError ? ProbeFailure::unsupported
                                                                       : ProbeFailure::malformed;
    }
    // Counted before the size is asked: Qt's TIFF reader answers 1 for a
    // file of several pages once it has read the first page's header.
    const int imageCount = reader.imageCount();
    QSize size = reader.size();
    if (!size.isValid())
        return ProbeFailure::malformed;
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    // Animations and multi-page files say how many images they hold; a
    // reader that cannot count answers 0 and holds one.
    return Probe{type, std::max(imageCount, 1), size};
}

QImage ImageCodecs::decode(const QByteArray& data, const Probe& probe, int maxSide,
                           const TaskCancellation* cancellation) const
{
    if (wasCancelled(cancellation))
        return {};
    if (const ImageCodec* codec = readerFor(probe.type))
        return thirtyTwoBit(withinSide(codec->decode(data, cancellation), maxSide));
    const QByteArray format = qtFormat(probe.type);
    if (format.isEmpty() || (probe.type == QLatin1String("image/jpeg") && !jpegIsComplete(data)))
        return {};
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    const QSize stored = reader.size();
    const qint64 longer = std::max(stored.width(), stored.height());
    if (maxSide > 0 && stored.isValid() && longer > maxSide) {
        // Reducing while decoding keeps the full-size bitmap out of memory
        // where the plugin can (JPEG); the size is the stored one, before
        // the orientation is applied.
        const double factor = double(maxSide) / double(longer);
        const auto side = [factor, maxSide](int pixels) {
            return int(std::clamp<qint64>(qint64(std::floor(pixels * factor)), 1, maxSide));
        };
        reader.setScaledSize(QSize(side(stored.width()), side(stored.height())));
    }
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || wasCancelled(cancellation))
        return {};
    // A reader may hand back another size than its header declared (a GIF
    // frame larger than its screen); the side holds whatever it returns.
    return thirtyTwoBit(withinSide(std::move(image), maxSide));
}

bool ImageCodecs::encode(const QImage& image, const QString& type, int quality, QIODevice* device,
                         const TaskCancellation* cancellation) const
{
    if (image.isNull() || !device || wasCancelled(cancellation))
        return false;
    if (const ImageCodec* codec = writerFor(type))
        return codec->encode(image, quality, device, cancellation);
    const QByteArray format = qtFormat(type);
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return false;
    QImageWriter writer(device, format);
    if (type == QLatin1String("image/jpeg") || type == QLatin1String("image/webp"))
        writer.setQuality(std::clamp(quality, 0, 100));
    return writer.write(image) && !wasCancelled(cancellation);
}

} // namespace pierlane
