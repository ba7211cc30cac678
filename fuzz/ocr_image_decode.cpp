// Images handed to text recognition: whatever bytes a dropped file holds,
// decoding never crashes, refuses anything over its limits, and an image that
// comes out is never longer on a side than the size cap.

#include "FuzzSupport.h"

#include "tools/ocr/OCRImageInput.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks a smaller decoded budget, so that the cap is
    // reached by small inputs too; the rest is the file.
    OCRLimits limits;
    limits.decodedBytes = 8 * (1 + qint64(data[0])) * (1 + qint64(data[0]));
    const QByteArray bytes = fuzz::inputBytes(data + 1, size - 1);
    const OCROutcome<QImage> decoded = OCRImageInput::decode(bytes, limits);
    if (const QImage* image = std::get_if<QImage>(&decoded)) {
        const qint64 cap = OCRImageInput::sizeCap(limits);
        PIERLANE_FUZZ_CHECK(!image->isNull());
        PIERLANE_FUZZ_CHECK(image->width() <= cap && image->height() <= cap);
        PIERLANE_FUZZ_CHECK(qint64(image->bytesPerLine()) * image->height() <= limits.decodedBytes);
    }
    PIERLANE_FUZZ_CHECK(!std::holds_alternative<OCRCancelled>(decoded));
    return 0;
}
