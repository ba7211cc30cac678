#pragma once

// The one front through which outside image bytes are decoded, by the
// converter and by text recognition alike, and through which the converter
// encodes its copies: Qt's image plugins (PNG, JPEG, TIFF, BMP, GIF, WebP
// and the rest they read) and the platform's codecs for what Qt lacks
// (HEIC, JPEG 2000, GIF writing), handed in by whoever owns them.
//
// A file's type is taken from its signature at offset 0 first (PNG, JPEG,
// GIF, BMP, TIFF, WebP, HEIF, JPEG 2000), never from its name or from text
// further in; only a file without one of those signatures is matched by the
// shared MIME database's content rules, and then only for a type Qt reads.
// The declared size and image count come from the header, before any pixel
// is decoded, so that the caller checks its limits first.
//
// Any thread; nothing is kept between calls (the plugins present are asked
// anew each time).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>

#include <variant>

class QIODevice;

namespace pierlane {

class ImageCodec;
class TaskCancellation;

class ImageCodecs {
public:
    // `codecs`: the platform's codecs (not owned; they outlive the front).
    // For a type, the first of them that reads (or writes) it is asked
    // before Qt's plugins.
    explicit ImageCodecs(QList<const ImageCodec*> codecs = {});

    // The MIME type names that can be read, and written, now.
    QSet<QString> readableTypes() const;
    QSet<QString> writableTypes() const;

    // The MIME type of the image in `data`: by its signature at offset 0,
    // else by the content rules for a type Qt reads; empty for neither.
    static QString signatureType(const QByteArray& data);
    QString sniff(const QByteArray& data) const;

    enum class ProbeFailure {
        // No readable image type.
        unsupported,
        // The type is readable but the header is not, or declares no size.
        malformed,
    };
    struct Probe {
        QString type;
        // The images the file holds; at least 1.
        int imageCount = 1;
        // The first image's size as declared, its orientation applied
        // where the header says; may be empty or huge for a hostile
        // header (the caller checks it against its limits).
        QSize size;
    };
    std::variant<Probe, ProbeFailure> probe(const QByteArray& data) const;

    // The first image of `data`, of the type `probe` found, upright, with
    // its longer side at most `maxSide` (0: at full size), in
    // Format_ARGB32 when it has an alpha channel and Format_RGB32
    // otherwise. Null when it cannot be decoded whole (a JPEG cut short
    // included) or `cancellation` was cancelled.
    QImage decode(const QByteArray& data, const Probe& probe, int maxSide = 0,
                  const TaskCancellation* cancellation = nullptr) const;

    // Writes `image` as one file of MIME type `type` to `device`; `quality`
    // 0 ... 100 steers the lossy encoders (JPEG, WebP, HEIC). False when
    // the type cannot be written, the encoder failed or a write was
    // refused.
    bool encode(const QImage& image, const QString& type, int quality, QIODevice* device,
                const TaskCancellation* cancellation = nullptr) const;

private:
    const ImageCodec* readerFor(const QString& type) const;
    const ImageCodec* writerFor(const QString& type) const;

    QList<const ImageCodec*> m_codecs;
};

} // namespace pierlane
