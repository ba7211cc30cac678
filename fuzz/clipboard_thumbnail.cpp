// Stored thumbnails: whatever bytes a history file holds, decoding never
// crashes, refuses anything over the input limit, and a bitmap that comes out
// is never larger than the asked bound nor than a stored thumbnail can be.

#include "FuzzSupport.h"

#include "clipboard/ClipboardManagerThumbnailDecoder.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the bound, the rest is the stored value.
    const int bound = 1 + int(data[0]) * 3;
    const QByteArray bytes = fuzz::inputBytes(data + 1, size - 1);
    const std::optional<QImage> image = ClipboardManagerThumbnailDecoder::decode(bytes, bound);
    if (bound > ClipboardManagerThumbnailDecoder::largestSide || bytes.size() > ClipboardManagerThumbnailDecoder::inputLimit)
        PIERLANE_FUZZ_CHECK(!image);
    if (image) {
        PIERLANE_FUZZ_CHECK(!image->isNull());
        PIERLANE_FUZZ_CHECK(image->width() <= bound && image->height() <= bound);
        PIERLANE_FUZZ_CHECK(image->format() == QImage::Format_ARGB32_Premultiplied);
    }
    return 0;
}
