#pragma once

// One image format's codec beyond Qt's image plugins: HEIC through libheif,
// JPEG 2000 through OpenJPEG, GIF writing through giflib. The converter's
// image front (ImageCodecs, which text recognition reads through too) asks
// them for the formats Qt does not cover; tests use MemoryImageCodec.
//
// A codec reads bytes already in memory (the caller holds them under its
// byte cap) and writes to a device as it encodes. It checks nothing against
// the caller's size limits: the caller probes first, checks the declared
// size, and only then asks for the pixels.
//
// Any thread; the methods keep no state between calls.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QIODevice;

namespace pierlane {

class TaskCancellation;

// What a file declares before any pixel is decoded.
struct ImageCodecProbe {
    // Images (frames, pages, top-level items) the file holds.
    int imageCount = 0;
    // The first image's size as it will be decoded (its orientation
    // applied where the format stores one in its header).
    QSize size;

    friend bool operator==(const ImageCodecProbe&, const ImageCodecProbe&) = default;
};

class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // The MIME type name the codec reads and writes ("image/heif").
    virtual QString mimeType() const = 0;
    virtual bool canRead() const = 0;
    virtual bool canWrite() const = 0;

    // The file's declaration, without decoding pixels; nothing when `data`
    // is not a file of this format the codec can read.
    virtual std::optional<ImageCodecProbe> probe(const QByteArray& data) const = 0;
    // The first image at full size, upright, in Format_ARGB32 when it has
    // an alpha channel and Format_RGB32 otherwise; null when it cannot be
    // decoded whole or `cancellation` (when given) was cancelled.
    virtual QImage decode(const QByteArray& data, const TaskCancellation* cancellation = nullptr) const = 0;
    // Writes `image` as one file of this format to `device` (open for
    // writing), keeping its alpha channel where the format can; `quality`
    // 0 ... 100 steers lossy encoders. False when the encoder failed, a
    // write was refused or the work was given up.
    virtual bool encode(const QImage& image, int quality, QIODevice* device,
                        const TaskCancellation* cancellation = nullptr) const = 0;
};

} // namespace pierlane
