#include "tools/conversion/FileConversionRaster.h"

#include "foundation/TaskCancellation.h"
#include "platform/ImageCanvas.h"
#include "platform/PdfPageRenderer.h"
#include "tools/conversion/FileConversionOutput.h"
#include "tools/conversion/ImageCodecs.h"


#include <cmath>

namespace pierlane {

namespace {

constexpr qsizetype pdfMarkerWindow = 1'024;

// Once the declared size passed: decoding is reported between two looks at
// the cancellation. False when the work was given up.
bool beginDecoding(const FileConversionProgress& progress, const TaskCancellation* cancellation)
{
    if (wasCancelled(cancellation))
        return false;
    reportStage(progress, FileConversionStage::decoding);
    return !wasCancelled(cancellation);
}

} // namespace

namespace FileConversionRaster {

FileConversionOutcome<FileConversionDecoded> decode(const QByteArray& data, const FileConversionLimits& limits,
                                                     const ImageCodecs& codecs, PdfPageRenderer& pdfPages,
                                                     const FileConversionProgress& progress,
                                                     const TaskCancellation* cancellation)
{
    // An image format's signature at offset 0 settles the type before the
    // PDF marker is looked for: a PNG may carry "%PDF-" in a text chunk.
    if (ImageCodecs::signatureType(data).isEmpty() && data.left(pdfMarkerWindow).contains("%PDF-")) {
        FileConversionOutcome<QImage> page = FileConversionPDF::decode(data, limits, pdfPages, progress, cancellation);
        if (auto stop = stopOf<FileConversionDecoded>(page))
            return *stop;
        return FileConversionDecoded{std::move(std::get<QImage>(page)), FileConversionFormat::pdf};
    }
    const auto probed = codecs.probe(data);
    if (const auto* failure = std::get_if<ImageCodecs::ProbeFailure>(&probed))
        return *failure == ImageCodecs::ProbeFailure::unsupported ? FileConversionError::unsupportedSource
                                                                  : FileConversionError::malformedImage;
    const ImageCodecs::Probe& probe = std::get<ImageCodecs::Probe>(probed);
    std::optional<FileConversionFormat> format;
    for (const FileConversionCapability& capability : FileConversionCapability::current(codecs)) {
        if (capability.format != FileConversionFormat::pdf && capability.canRead
            && mimeType(capability.format) == probe.type) {
            format = capability.format;
            break;
        }
    }
    if (!format)
        return FileConversionError::unsupportedSource;
    if (probe.imageCount != 1)
        return FileConversionError::multipleImages;
    if (!probe.size.isValid())
        return FileConversionError::malformedImage;
    if (auto error = limits.check(probe.size.width(), probe.size.height()))
        return *error;
    if (!beginDecoding(progress, cancellation))
        return FileConversionCancelled{};
    QImage image = codecs.decode(data, probe, 0, cancellation);
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    if (image.isNull())
        return FileConversionError::malformedImage;
    // The orientation may have turned the sides.
    if (auto error = limits.check(image.width(), image.height()))
        return *error;
    if (qint64(image.bytesPerLine()) > limits.decodedBytes / image.height())
        return FileConversionError::pixelLimit;
    return FileConversionDecoded{std::move(image), *format};
}

} // namespace FileConversionRaster

namespace FileConversionPDF {

QSize renderSize(const QSizeF& points)
{
    // Sides given in whole points double to whole pixels exactly; the
    // margin keeps a rounding error of the page's numbers from adding one.
    const auto side = [](double value) { return std::ceil(value * 2.0 - 1e-6); };
    const double width = side(points.width());
    const double height = side(points.height());
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 || width > 1e9 || height > 1e9)
        return {};
    return QSize(int(width), int(height));
}

FileConversionOutcome<QImage> decode(const QByteArray& data, const FileConversionLimits& limits,
                                     PdfPageRenderer& pdfPages, const FileConversionProgress& progress,
                                     const TaskCancellation* cancellation)
{
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    PdfOpenResult opened = pdfPages.open(data);
    if (opened.status == PdfOpenResult::Status::encrypted)
        return FileConversionError::protectedPDF;
    if (opened.status != PdfOpenResult::Status::opened || !opened.document)
        return FileConversionError::malformedImage;
    if (opened.document->pageCount() != 1)
        return FileConversionError::multipleImages;
    // The page's crop box within its media box, its rotation applied; empty
    // when the two boxes do not overlap.
    const QSize pixels = renderSize(opened.document->pageSize(0));
    if (pixels.isEmpty())
        return FileConversionError::pixelLimit;
    if (auto error = limits.check(pixels.width(), pixels.height()))
        return *error;
    if (!beginDecoding(progress, cancellation))
        return FileConversionCancelled{};
    QImage page = opened.document->render(0, pixels, cancellation);
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    if (page.isNull())
        return FileConversionError::malformedImage;
    return page;
}

FileConversionOutcome<std::monostate> encode(const QImage& image, FileConversionOutput& output,
                                             const TaskCancellation* cancellation)
{
    if (image.isNull())
        return FileConversionError::encodeFailed;
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    // At 144 pixels an inch one pixel is half a point, so the page is half
    // the image's pixel size in points and the image fills it.
    if (!ImageCanvas::writePdfPage(image, output.device(), 144))
        return output.encoderWriteFailure().value_or(FileConversionError::encodeFailed);
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    if (auto failure = output.encoderWriteFailure())
        return *failure;
    return std::monostate{};
}

} // namespace FileConversionPDF

} // namespace pierlane
