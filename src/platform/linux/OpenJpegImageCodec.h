#pragma once

// JPEG 2000 through OpenJPEG: reading JP2 files and bare code streams (grey,
// grey with alpha, RGB and RGBA, YCC converted to RGB, any precision scaled
// to 8 bits, subsampled components spread over the full grid); writing JP2
// files, reversibly (the pixels come back exactly), RGBA where the image
// has an alpha channel. OpenJPEG seeks back to fill in the container's box
// lengths: a device that can seek is written as the file is made, one that
// cannot gets the file gathered in memory first.

#include "platform/ImageCodec.h"

namespace pierlane {

class OpenJpegImageCodec : public ImageCodec {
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
