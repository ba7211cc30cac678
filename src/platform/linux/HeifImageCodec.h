#pragma once

// HEIC through libheif: decoding with its HEVC decoder (libde265), the
// image's rotation, mirroring and crop applied, strictly (a damaged file
// fails instead of coming out in part); encoding with x265 at the quality
// given, an alpha channel kept as the format's auxiliary alpha image.
// Writing is offered only where libheif has an HEVC encoder.

#include "platform/ImageCodec.h"

namespace pierlane {

class HeifImageCodec : public ImageCodec {
public:
    HeifImageCodec();
    ~HeifImageCodec() override;

    QString mimeType() const override;
    bool canRead() const override;
    bool canWrite() const override;
    std::optional<ImageCodecProbe> probe(const QByteArray& data) const override;
    QImage decode(const QByteArray& data, const TaskCancellation* cancellation) const override;
    bool encode(const QImage& image, int quality, QIODevice* device,
                const TaskCancellation* cancellation) const override;
};

} // namespace pierlane
