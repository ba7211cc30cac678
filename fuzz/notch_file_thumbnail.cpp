// Shelf file previews: whatever bytes a shelved file holds, as an image or
// as a PDF, decoding never crashes, a size outside 1 to 256 gives nothing,
// and a preview that comes out is never longer on a side than asked.

#include "FuzzSupport.h"

#include "notch/tabs/NotchFileThumbnailDecoder.h"
#include "platform/linux/PopplerPdfPageRenderer.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the path (its low bit: PDF) and the size (odd
    // sizes from 1 to 253; 0xfe and 0xff one past the largest), the rest is
    // the file.
    const bool pdf = (data[0] & 1) != 0;
    const int asked = data[0] >= 0xfe ? NotchFileThumbnailDecoder::largestPixelSize + 1 : int(data[0] >> 1) * 2 + 1;
    const QByteArray bytes = fuzz::inputBytes(data + 1, size - 1);
    static PopplerPdfPageRenderer poppler;
    const std::optional<QImage> image = pdf ? NotchFileThumbnailDecoder::renderPdf(poppler, bytes, asked)
                                            : NotchFileThumbnailDecoder::decodeImage(bytes, asked);
    if (asked > NotchFileThumbnailDecoder::largestPixelSize)
        PIERLANE_FUZZ_CHECK(!image);
    if (image) {
        PIERLANE_FUZZ_CHECK(!image->isNull());
        PIERLANE_FUZZ_CHECK(image->width() <= asked && image->height() <= asked);
        // A page's longer side is exactly the size asked.
        PIERLANE_FUZZ_CHECK(!pdf || std::max(image->width(), image->height()) == asked);
    }
    return 0;
}
