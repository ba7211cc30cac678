#include "tools/conversion/FileConversionRaster.h"

#include "ConversionTestImages.h"
#include "platform/memory/MemoryImageCodec.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "tools/conversion/ImageCodecs.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::conversiontest;

namespace {

// The length is given because the bytes hold zeros, where a plain C string would end. It is 4 + 8
// + 4 + 8 = 24, the same number the leading size field states as 0x18. The literal is split after
// \x18 because the f of ftyp is a hex digit and would otherwise be read as part of the escape.
const QByteArray heicBytes = QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);

// Gives nullopt for a cancelled decode as well as for a decoded one, so comparing with an error
// fails on both.
std::optional<FileConversionError> errorOf(const FileConversionOutcome<FileConversionDecoded>& outcome)
{
    if (const auto* error = std::get_if<FileConversionError>(&outcome))
        return *error;
    return std::nullopt;
}

} // namespace

TEST(FileConversionRaster, ASourceIsAnImageByItsSignatureAndAPdfOnlyWithoutOne)
{
    const QByteArray png = encoded(halfTransparent(), "PNG");
    // Carries both kinds of evidence, a PNG signature at the start and a PDF marker in a text
    // chunk, so the order in which the two are looked for decides the result.
    const QByteArray pngWithMarker = withTextChunk(png, "%PDF-1.7 written by a scanner's software");
    ASSERT_LT(pngWithMarker.indexOf("%PDF-"), 1'024);
    const QByteArray pdf = "%PDF-1.7\nthe one page";
    // The marker sits at offset 500, inside the first 1,024 bytes. The next source has it at
    // 1,100, outside them.
    const QByteArray pdfAfterJunk = QByteArray(500, ' ') + "%PDF-1.4\nlate marker";
    const QByteArray pdfTooLate = QByteArray(1'100, ' ') + "%PDF-1.4\nlate marker";
    MemoryPdfPageRenderer pages;
    pages.addDocument(pdf, {{{QSizeF(612, 792), 0, Qt::green}}, false});
    pages.addDocument(pdfAfterJunk, {{{QSizeF(100, 50), 0, Qt::green}}, false});
    // The same bytes are also registered as a PDF, so wrongly taking them for one would give a 200
    // × 100 page instead of an error that could have other causes.
    pages.addDocument(pngWithMarker, {{{QSizeF(100, 50), 0, Qt::green}}, false});
    MemoryImageCodec heif(QStringLiteral("image/heif"));
    QImage photo(8, 6, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    // The 24 bytes hold no picture data, so an 8 × 6 result can only have come from this codec.
    heif.addImage(heicBytes, photo);
    const ImageCodecs codecs({&heif});
    struct Case {
        const char* name;
        QByteArray data;
        // No format means that the source has to be refused as unsupported.
        std::optional<FileConversionFormat> format;
        QSize size;
    };
    const Case cases[] = {
        {"a PNG", png, FileConversionFormat::png, QSize(40, 30)},
        {"a PNG holding the PDF marker in its first KiB", pngWithMarker, FileConversionFormat::png, QSize(40, 30)},
        {"a PDF", pdf, FileConversionFormat::pdf, QSize(1'224, 1'584)},
        {"a PDF marker within the first KiB", pdfAfterJunk, FileConversionFormat::pdf, QSize(200, 100)},
        {"a PDF marker after the first KiB", pdfTooLate, std::nullopt, QSize()},
        {"a HEIC through the platform's codec", heicBytes, FileConversionFormat::heic, QSize(8, 6)},
        {"a JPEG", encoded(halfTransparent(), "JPEG"), FileConversionFormat::jpeg, QSize(40, 30)},
        {"a TIFF", encoded(halfTransparent(), "TIFF"), FileConversionFormat::tiff, QSize(40, 30)},
        {"a BMP", encoded(halfTransparent(), "BMP"), FileConversionFormat::bmp, QSize(40, 30)},
        {"a WebP", encoded(halfTransparent(), "WEBP"), FileConversionFormat::webp, QSize(40, 30)},
    };
    for (const Case& c : cases) {
        const auto decoded = FileConversionRaster::decode(c.data, FileConversionLimits{}, codecs, pages);
        if (!c.format) {
            // The late marker's document is not registered with the renderer either. Had it been
            // taken for a PDF, the error would be malformedImage, as for the damaged PDF in the
            // next test, so this error shows that it was never recognised.
            EXPECT_EQ(errorOf(decoded), FileConversionError::unsupportedSource) << c.name;
            continue;
        }
        // Stops the test here, since std::get on another alternative would throw.
        ASSERT_TRUE(std::holds_alternative<FileConversionDecoded>(decoded)) << c.name;
        const FileConversionDecoded& result = std::get<FileConversionDecoded>(decoded);
        EXPECT_EQ(result.sourceFormat, *c.format) << c.name;
        EXPECT_EQ(result.image.size(), c.size) << c.name;
    }
}

TEST(FileConversionRaster, EachBadSourceGetsItsFailure)
{
    const QByteArray png = encoded(halfTransparent(), "PNG");
    const QByteArray jpeg = encoded(halfTransparent(QSize(300, 300)), "JPEG");
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(90);
    MemoryPdfPageRenderer pages;
    // Each document is a list of pages followed by a flag, which is true for the one expected to
    // fail as protected.
    pages.addDocument("%PDF-1.7 two pages", {{{QSizeF(612, 792), 0, Qt::white}, {QSizeF(612, 792), 0, Qt::white}}, false});
    pages.addDocument("%PDF-1.7 no pages", {{}, false});
    pages.addDocument("%PDF-1.7 locked", {{{QSizeF(612, 792), 0, Qt::white}}, true});
    // Built without a platform codec, so the HEIC bytes that decode in the test above are
    // unsupported here.
    const ImageCodecs qtOnly;
    FileConversionLimits small;
    // The 40 × 30 picture has 1,200 pixels, which the default limits accept and this one does not.
    small.pixels = 1'000;
    struct Case {
        const char* name;
        QByteArray data;
        FileConversionLimits limits;
        FileConversionError expected;
    };
    // The claimed headers try the two size limits apart. 16,385 × 1 is few pixels but one too many
    // on a side, while 16,384 × 1,465 keeps to the side limit and comes to 24,002,560 pixels, just
    // over 24 million. A zero side is malformed, not too large. The damaged PDF is simply one the
    // renderer was never given, and a PDF of no pages fails like one of two, because exactly one
    // page is required.
    const Case cases[] = {
        {"text", QByteArray("plain words, no picture"), {}, FileConversionError::unsupportedSource},
        {"a type Qt reads that is not a conversion format", encoded(grey, "PGM"), {},
         FileConversionError::unsupportedSource},
        {"HEIC with no HEIC codec", heicBytes, {}, FileConversionError::unsupportedSource},
        {"a PNG signature and nothing more", png.left(8), {}, FileConversionError::malformedImage},
        {"a truncated PNG", png.left(png.size() - 20), {}, FileConversionError::malformedImage},
        {"a truncated JPEG", jpeg.left(jpeg.size() / 2), {}, FileConversionError::malformedImage},
        {"an animated GIF", twoFrameGif(), {}, FileConversionError::multipleImages},
        {"a TIFF of two pages", greyTiff(2), {}, FileConversionError::multipleImages},
        {"a header claiming 16,385 × 1", pngClaiming(png, 16'385, 1), {}, FileConversionError::pixelLimit},
        {"a header claiming 16,384 × 1,465", pngClaiming(png, 16'384, 1'465), {}, FileConversionError::pixelLimit},
        {"a header claiming 0 × 10", pngClaiming(png, 0, 10), {}, FileConversionError::malformedImage},
        {"over the caller's pixels", png, small, FileConversionError::pixelLimit},
        {"a damaged PDF", QByteArray("%PDF-1.7 damaged"), {}, FileConversionError::malformedImage},
        {"a two-page PDF", QByteArray("%PDF-1.7 two pages"), {}, FileConversionError::multipleImages},
        {"a PDF of no pages", QByteArray("%PDF-1.7 no pages"), {}, FileConversionError::multipleImages},
        {"an encrypted PDF", QByteArray("%PDF-1.7 locked"), {}, FileConversionError::protectedPDF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(FileConversionRaster::decode(c.data, c.limits, qtOnly, pages)), c.expected) << c.name;
}

TEST(FileConversionPDF, APageIsDrawnAtTwoPixelsAPointRoundedUp)
{
    struct Case {
        const char* name;
        QSizeF points;
        QSize pixels;
    };
    const Case cases[] = {
        {"US Letter", QSizeF(612, 792), QSize(1'224, 1'584)},
        {"US Letter turned", QSizeF(792, 612), QSize(1'584, 1'224)},
        {"A4", QSizeF(595.28, 841.89), QSize(1'191, 1'684)},
        {"a third of a point", QSizeF(0.3, 0.3), QSize(1, 1)},
        {"the largest side", QSizeF(8'192, 10), QSize(16'384, 20)},
        {"half a point more", QSizeF(8'192.5, 10), QSize(16'385, 20)},
        {"no area", QSizeF(), QSize()},
        {"negative", QSizeF(-10, 10), QSize()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileConversionPDF::renderSize(c.points), c.pixels) << c.name;
}

TEST(FileConversionPDF, ThePageSizeIsCheckedBeforeItIsDrawn)
{
    MemoryPdfPageRenderer pages;
    struct Case {
        const char* name;
        QSizeF points;
        std::optional<FileConversionError> expected;
        QSize pixels;
    };
    // 3,000 × 2,001 points would be drawn at 6,000 × 4,002, which is 24,012,000 pixels with both
    // sides well within 16,384, so only the pixel count can refuse it. A page without area is
    // refused with the same error.
    const Case cases[] = {
        {"US Letter", QSizeF(612, 792), std::nullopt, QSize(1'224, 1'584)},
        {"US Letter turned by its rotation", QSizeF(792, 612), std::nullopt, QSize(1'584, 1'224)},
        {"a side of 8,192 points", QSizeF(8'192, 100), std::nullopt, QSize(16'384, 200)},
        {"a side over 8,192 points", QSizeF(8'192.5, 100), FileConversionError::pixelLimit, QSize()},
        {"boxes that do not overlap", QSizeF(), FileConversionError::pixelLimit, QSize()},
        {"over 24 megapixels", QSizeF(3'000, 2'001), FileConversionError::pixelLimit, QSize()},
    };
    for (const Case& c : cases) {
        // The name makes the bytes of each case different, so each finds its own page in the
        // shared renderer.
        const QByteArray data = "%PDF-1.7 " + QByteArray(c.name);
        pages.addDocument(data, {{{c.points, 0, Qt::yellow}}, false});
        std::vector<FileConversionStage> stages;
        const auto page = FileConversionPDF::decode(data, FileConversionLimits{}, pages,
                                                    [&](FileConversionStage stage) { stages.push_back(stage); });
        if (c.expected) {
            ASSERT_TRUE(std::holds_alternative<FileConversionError>(page)) << c.name;
            EXPECT_EQ(std::get<FileConversionError>(page), *c.expected) << c.name;
            // The decoding stage is reported only after the size has passed, so an empty list
            // shows that the refusal came before any drawing.
            EXPECT_TRUE(stages.empty()) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<QImage>(page)) << c.name;
            EXPECT_EQ(std::get<QImage>(page).size(), c.pixels) << c.name;
            EXPECT_EQ(stages, std::vector<FileConversionStage>{FileConversionStage::decoding}) << c.name;
        }
    }
}

// Both sources would decode without the cancellation, so nothing else can end them. The token is
// cancelled before the call, which takes the picture path and the PDF path each to their own
// check. The stage callback is left empty, which decode has to accept.
TEST(FileConversionRaster, AGivenUpDecodeEndsWithTheCancellation)
{
    const ImageCodecs codecs;
    MemoryPdfPageRenderer pages;
    pages.addDocument("%PDF-1.7 page", {{{QSizeF(612, 792), 0, Qt::white}}, false});
    TaskCancellation cancellation;
    cancellation.cancel();
    for (const QByteArray& data : {encoded(halfTransparent(), "PNG"), QByteArray("%PDF-1.7 page")}) {
        const auto decoded = FileConversionRaster::decode(data, FileConversionLimits{}, codecs, pages, {}, &cancellation);
        EXPECT_TRUE(std::holds_alternative<FileConversionCancelled>(decoded));
    }
}
