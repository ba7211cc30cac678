// Sources handed to the converter: whatever bytes a dropped file holds, the
// one image front and the PDF pages never crash, a decoded image is within
// the limits it was decoded under, and a file that begins with an image
// signature is never taken for a PDF.

#include "FuzzSupport.h"

#include "platform/linux/HeifImageCodec.h"
#include "platform/linux/OpenJpegImageCodec.h"
#include "platform/linux/PopplerPdfPageRenderer.h"
#include "tools/conversion/FileConversionRaster.h"
#include "tools/conversion/ImageCodecs.h"

using namespace pierlane;

namespace {

struct Front {
    HeifImageCodec heif;
    OpenJpegImageCodec jpeg2000;
    ImageCodecs codecs{{&heif, &jpeg2000}};
    PopplerPdfPageRenderer pages;
};

// Made once for the run: libheif's plugins and Poppler's state are loaded
// at the first use and kept.
Front* front = nullptr;

void decodeUnder(const QByteArray& bytes, const FileConversionLimits& limits, Front& front)
{
    const auto decoded = FileConversionRaster::decode(bytes, limits, front.codecs, front.pages);
    PIERLANE_FUZZ_CHECK(!std::holds_alternative<FileConversionCancelled>(decoded));
    if (const auto* result = std::get_if<FileConversionDecoded>(&decoded)) {
        PIERLANE_FUZZ_CHECK(!result->image.isNull());
        PIERLANE_FUZZ_CHECK(!limits.check(result->image.width(), result->image.height()));
        PIERLANE_FUZZ_CHECK(qint64(result->image.bytesPerLine()) <= limits.decodedBytes / result->image.height());
        PIERLANE_FUZZ_CHECK(ImageCodecs::signatureType(bytes).isEmpty()
                            || result->sourceFormat != FileConversionFormat::pdf);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    front = new Front;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    decodeUnder(bytes, FileConversionLimits{}, *front);
    // Small limits, so that small inputs reach the size checks too.
    FileConversionLimits small;
    small.pixels = 64;
    small.dimension = 16;
    small.decodedBytes = 256;
    decodeUnder(bytes, small, *front);
    return 0;
}
