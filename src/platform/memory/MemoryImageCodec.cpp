/*
 * Acts as an image codec whose known pictures are looked up by their exact bytes. addImage() fills
 * the table that probe() and decode() read, and encode() writes a plain dump without touching that
 * table. One mutex guards the table and the list of qualities; the type and the two switches are
 * set at construction and need no lock.
 */
#include "platform/memory/MemoryImageCodec.h"

#include "foundation/TaskCancellation.h"

#include <QIODevice>

namespace pierlane {

MemoryImageCodec::MemoryImageCodec(QString mimeType, bool canRead, bool canWrite)
    : m_mimeType(std::move(mimeType))
    , m_canRead(canRead)
    , m_canWrite(canWrite)
{
}

void MemoryImageCodec::addImage(const QByteArray& data, const QImage& image, std::optional<ImageCodecProbe> probe)
{
    std::lock_guard lock(m_mutex);
    // Adding the same bytes again replaces the earlier picture and its probe.
    m_images.insert(data, {image, probe.value_or(ImageCodecProbe{1, image.size()})});
}

QString MemoryImageCodec::mimeType() const
{
    return m_mimeType;
}

bool MemoryImageCodec::canRead() const
{
    return m_canRead;
}

bool MemoryImageCodec::canWrite() const
{
    return m_canWrite;
}

std::optional<ImageCodecProbe> MemoryImageCodec::probe(const QByteArray& data) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_images.constFind(data);
    if (!m_canRead || found == m_images.constEnd())
        return std::nullopt;
    return found->probe;
}

QImage MemoryImageCodec::decode(const QByteArray& data, const TaskCancellation* cancellation) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_images.constFind(data);
    // Unknown bytes, reading switched off and a cancelled task all give the same null image.
    if (!m_canRead || found == m_images.constEnd() || wasCancelled(cancellation))
        return {};
    return found->image.convertToFormat(found->image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                       : QImage::Format_RGB32);
}

bool MemoryImageCodec::encode(const QImage& image, int quality, QIODevice* device,
                              const TaskCancellation* cancellation) const
{
    {
        std::lock_guard lock(m_mutex);
        // Logged before the checks, so an encode that is refused or cancelled still leaves its
        // quality.
        m_qualities.append(quality);
    }
    if (!m_canWrite || image.isNull() || !device || wasCancelled(cancellation))
        return false;
    // A 2 by 3 picture gives the 16 bytes "memory-image 2x3", then 24 bytes of pixels at 4 bytes
    // each. There is no separator between the two.
    const QByteArray header = "memory-image " + QByteArray::number(image.width()) + "x"
        + QByteArray::number(image.height());
    // A short write counts as a failure, and what was already written stays on the device.
    if (device->write(header) != header.size())
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const auto bytes = qint64(pixels.sizeInBytes());
    return device->write(reinterpret_cast<const char*>(pixels.constBits()), bytes) == bytes;
}

QList<int> MemoryImageCodec::encodedQualities() const
{
    std::lock_guard lock(m_mutex);
    return m_qualities;
}

} // namespace pierlane
