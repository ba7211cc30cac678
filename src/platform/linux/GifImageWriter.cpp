/*
 * Encodes a QImage as a single-frame GIF, and answers every reading method with an empty result.
 * encode() converts the picture to 32-bit pixels, then turns it into a colour table with one index
 * per pixel, exactly if exactPalette() can and through quantized() otherwise. Only then does it
 * open giflib's encoder, which sends its output to the device through writeToDevice().
 */
#include "platform/linux/GifImageWriter.h"

#include "foundation/TaskCancellation.h"

#include <gif_lib.h>

#include <QHash>
#include <QIODevice>

#include <vector>

namespace pierlane {

namespace {

// giflib compares the returned count with the one it asked for, so the 0 given for a short write
// makes the running call fail.
int writeToDevice(GifFileType* file, const GifByteType* data, int size)
{
    auto* device = static_cast<QIODevice*>(file->UserData);
    return device->write(reinterpret_cast<const char*>(data), size) == size ? size : 0;
}

// The picture's colours as a table and one index a pixel, when it has at
// most 256 of them; false otherwise.
bool exactPalette(const QImage& image, std::vector<GifColorType>& colours, std::vector<GifByteType>& indices)
{
    QHash<QRgb, int> seen;
    indices.resize(size_t(image.width()) * size_t(image.height()));
    size_t at = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = row[x] | 0xFF000000u;
            // The top byte is forced to one value so that pixels differing only there count as one
            // colour.
            auto found = seen.constFind(colour);
            if (found == seen.constEnd()) {
                // Reached only by a colour not yet in the table, so a picture of exactly 256
                // passes and the 257th ends the scan, leaving both vectors partly filled.
                if (seen.size() == 256)
                    return false;
                found = seen.insert(colour, int(seen.size()));
                colours.push_back({GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))});
            }
            indices[at++] = GifByteType(found.value());
        }
    }
    // A colour table holds a power of two entries.
    while (colours.size() < 2 || (colours.size() & (colours.size() - 1)) != 0)
        colours.push_back({0, 0, 0});
    // Five colours have grown to eight entries by now, and a single one to two. No index points at
    // the black filler.
    return true;
}

// Reduces the picture to 256 colours. giflib wants red, green and blue in separate buffers, so the
// interleaved pixels are split first; it then fills the indices and the table. The table keeps its
// 256 entries, already a power of two.
bool quantized(const QImage& image, std::vector<GifColorType>& colours, std::vector<GifByteType>& indices)
{
    const size_t pixels = size_t(image.width()) * size_t(image.height());
    std::vector<GifByteType> red(pixels);
    std::vector<GifByteType> green(pixels);
    std::vector<GifByteType> blue(pixels);
    size_t at = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, ++at) {
            red[at] = GifByteType(qRed(row[x]));
            green[at] = GifByteType(qGreen(row[x]));
            blue[at] = GifByteType(qBlue(row[x]));
        }
    }
    int size = 256;
    colours.assign(256, GifColorType{0, 0, 0});
    indices.resize(pixels);
    return GifQuantizeBuffer(unsigned(image.width()), unsigned(image.height()), &size, red.data(), green.data(),
                             blue.data(), indices.data(), colours.data())
        == GIF_OK;
}

} // namespace

QString GifImageWriter::mimeType() const
{
    return QStringLiteral("image/gif");
}

bool GifImageWriter::canRead() const
{
    return false;
}

bool GifImageWriter::canWrite() const
{
    return true;
}

std::optional<ImageCodecProbe> GifImageWriter::probe(const QByteArray&) const
{
    return std::nullopt;
}

QImage GifImageWriter::decode(const QByteArray&, const TaskCancellation*) const
{
    return {};
}

bool GifImageWriter::encode(const QImage& image, int, QIODevice* device, const TaskCancellation* cancellation) const
{
    // GIF stores width and height in 16 bits each, hence the limit of 65535.
    if (image.isNull() || !device || image.width() > 65'535 || image.height() > 65'535 || wasCancelled(cancellation))
        return false;
    // Both palette functions read rows as QRgb, which needs a 32-bit format.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return false;
    std::vector<GifColorType> colours;
    std::vector<GifByteType> indices;
    if (!exactPalette(source, colours, indices)) {
        colours.clear();
        if (!quantized(source, colours, indices))
            return false;
    }
    if (wasCancelled(cancellation))
        return false;
    int error = 0;
    GifFileType* file = EGifOpen(device, &writeToDevice, &error);
    if (!file)
        return false;
    // giflib copies the colours, and returns null for a count that is not a power of two.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // The screen description must precede the image description, and both the pixel rows;
    // `written` stops the chain at the first failure.
    bool written = map && EGifPutScreenDesc(file, source.width(), source.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(file, 0, 0, source.width(), source.height(), false, nullptr) == GIF_OK;
    for (int y = 0; written && y < source.height(); ++y) {
        // Cancellation is looked at on rows 0, 64, 128 and so on, rather than on each row.
        if ((y & 63) == 0 && wasCancelled(cancellation))
            written = false;
        else
            written = EGifPutLine(file, indices.data() + qsizetype(y) * source.width(), source.width()) == GIF_OK;
    }
    // Runs after a failure too, as it releases `file`. It also writes the end of the GIF, so its
    // result counts towards success.
    const bool closed = EGifCloseFile(file, &error) == GIF_OK;
    // The encoder keeps its own copy of the map, so this one is still ours to free.
    if (map)
        GifFreeMapObject(map);
    // When this is false, the device may already hold part of a GIF.
    return written && closed && !wasCancelled(cancellation);
}

} // namespace pierlane
