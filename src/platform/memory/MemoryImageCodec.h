#pragma once

// An image codec for tests: it reads the pictures a test registers by their
// exact bytes (any other bytes are not its format), declares what the test
// says, and writes a picture as "memory-image WxH" followed by its pixels'
// bytes, so that a test sees what reached the device. Reading and writing
// can each be switched off.
//
// Any thread: the registry and the records are guarded.

#include "platform/ImageCodec.h"

#include <QHash>

#include <mutex>

namespace pierlane {

class MemoryImageCodec : public ImageCodec {
public:
    explicit MemoryImageCodec(QString mimeType, bool canRead = true, bool canWrite = true);

    // `data` reads as `image`, declaring `probe` (by default one image of
    // the picture's size).
    void addImage(const QByteArray& data, const QImage& image, std::optional<ImageCodecProbe> probe = {});

    QString mimeType() const override;
    bool canRead() const override;
    bool canWrite() const override;
    std::optional<ImageCodecProbe> probe(const QByteArray& data) const override;
    QImage decode(const QByteArray& data, const TaskCancellation* cancellation) const override;
    bool encode(const QImage& image, int quality, QIODevice* device,
                const TaskCancellation* cancellation) const override;

    // The quality of each encode, in order.
    QList<int> encodedQualities() const;

private:
    struct Entry {
        QImage image;
        ImageCodecProbe probe;
    };
    QString m_mimeType;
    bool m_canRead;
    bool m_canWrite;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Entry> m_images;
    mutable QList<int> m_qualities;
};

} // namespace pierlane
