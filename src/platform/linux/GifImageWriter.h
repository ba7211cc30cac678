#pragma once

// GIF writing through giflib (Qt reads GIF but cannot write it): one opaque
// frame with a global colour table; a picture of at most 256 colours keeps
// them exactly, any other is reduced to 256 by giflib's median cut. Reading
// stays with Qt's plugin, so canRead() answers false.

#include "platform/ImageCodec.h"

namespace pierlane {

class GifImageWriter : public ImageCodec {
public:
    QString mimeType() const override;
    bool canRead() const override;
    bool canWrite() const override;
    std::optional<ImageCodecProbe> probe(const QByteArray& data) const override;
    QImage decode(const QByteArray& data, const TaskCancellation* cancellation) const override;
    bool encode(const QImage& image, int quality, QIODevice* device,
                const TaskCancellation* cancellation) const override;
};

} // namespace pierlane
