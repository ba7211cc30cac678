#pragma once

// From the bytes of a source to one bounded bitmap, and from a bitmap to a
// one-page PDF. A source is an image when it begins with an image format's
// signature, else a PDF when "%PDF-" occurs in its first 1,024 bytes (a
// valid image that merely holds that text is still an image), else whatever
// the image front recognises. Every size is checked against the limits from
// the image's or page's own declaration before anything is decoded or drawn.
// A PDF page is drawn at 2 pixels a point (144 pixels an inch) over white,
// and a bitmap is written as one page at the same density.
//
// Synchronous, on the conversion worker's thread; `cancellation` (when
// given) is asked at the points a step can stop.

#include "foundation/TaskCancellation.h"
#include "tools/conversion/FileConversionValues.h"

#include <QByteArray>
#include <QImage>

#include <functional>

namespace pierlane {

class FileConversionOutput;
class ImageCodecs;
class PdfPageRenderer;

// Told each stage of a conversion, on the worker's thread.
using FileConversionProgress = std::function<void(FileConversionStage)>;

// Tells a stage to whoever listens.
inline void reportStage(const FileConversionProgress& progress, FileConversionStage stage)
{
    if (progress)
        progress(stage);
}

struct FileConversionDecoded {
    QImage image;
    FileConversionFormat sourceFormat = FileConversionFormat::png;
};

namespace FileConversionRaster {

// The one image of `data`, upright, at full size, in a 32-bit format, and
// the format it was recognised as; reports decoding once the declared size
// passed. unsupportedSource for what is not a readable image or a PDF,
// malformedImage for a damaged one, multipleImages for an animation or a
// multi-page file, pixelLimit for one too large, protectedPDF for an
// encrypted PDF.
FileConversionOutcome<FileConversionDecoded> decode(const QByteArray& data, const FileConversionLimits& limits,
                                                     const ImageCodecs& codecs, PdfPageRenderer& pdfPages,
                                                     const FileConversionProgress& progress = {},
                                                     const TaskCancellation* cancellation = nullptr);

} // namespace FileConversionRaster

namespace FileConversionPDF {

// The pixel size page 1 of a PDF showing at `points` is drawn at: both
// sides doubled and rounded up to whole pixels.
QSize renderSize(const QSizeF& points);

// The single page of the PDF in `data`, drawn over white.
FileConversionOutcome<QImage> decode(const QByteArray& data, const FileConversionLimits& limits,
                                     PdfPageRenderer& pdfPages, const FileConversionProgress& progress = {},
                                     const TaskCancellation* cancellation = nullptr);

// `image` as the one page of a PDF written into `output`: the page is half
// the image's pixel size in points, with no margin. outputLimit when the
// writer's cap was reached, saveFailed when a write failed, encodeFailed
// when the PDF could not be made.
FileConversionOutcome<std::monostate> encode(const QImage& image, FileConversionOutput& output,
                                             const TaskCancellation* cancellation = nullptr);

} // namespace FileConversionPDF

} // namespace pierlane
