#pragma once

// Turns one conversion request into one published copy: the source read
// under the input cap, recognised as an image or a one-page PDF, decoded or
// drawn into one bounded bitmap, flattened over white where the target
// format keeps no transparency, encoded in the target format straight into
// a capped FileConversionOutput, and published under a name that never
// replaces a file.
//
// One service for the whole process, owned by the composition root: all
// conversions, whoever asks, run one after another on its single worker
// thread, never side by side. The interactive converter and the batch
// workflows both queue through convert(); the pipeline itself is
// convertNow().

#include "tools/conversion/FileConversionRaster.h"
#include "tools/conversion/FileConversionValues.h"

#include <QFuture>
#include <QThreadPool>

#include <memory>

namespace pierlane {

class FileConversionOutput;
class ImageCodecs;
class PdfPageRenderer;
class TaskCancellation;

namespace FileConversionIO {

// Where the copy of `request` should be published: beside nothing else but
// the destination's folder. For a folder destination, the source's name
// without its extension, "-converted", a dot and the format's extension
// (photo.heic to PNG in d: d/photo-converted.png); for a chosen file, that
// file with its extension replaced by the format's (holiday.jpeg to PNG:
// holiday.png). localFileRequired when the destination is not a local file
// URL. The writer then takes a numbered variant if the name is taken.
FileConversionOutcome<QString> preferredOutput(const FileConversionRequest& request);

} // namespace FileConversionIO

class FileConversionService {
public:
    using Outcome = FileConversionOutcome<FileConversionResult>;

    // `codecs` and `pdfPages` outlive the service and are safe to use from
    // its worker thread.
    FileConversionService(const ImageCodecs& codecs, PdfPageRenderer& pdfPages);
    // Waits for the conversion under way; the ones still queued end with
    // the cancellation.
    ~FileConversionService();

    FileConversionService(const FileConversionService&) = delete;
    FileConversionService& operator=(const FileConversionService&) = delete;

    // Queues `request` behind those before it and answers its future. The
    // caller gives the work up by cancelling `cancellation` (a request
    // cancelled before it starts does nothing and ends with the
    // cancellation). `progress` is called on the worker's thread. Any
    // thread.
    QFuture<Outcome> convert(FileConversionRequest request, FileConversionProgress progress = {},
                             std::shared_ptr<TaskCancellation> cancellation = nullptr);

    // The pipeline, run on the calling thread: stages in the order reading,
    // decoding, encoding, saving, ending early at a failure.
    Outcome convertNow(const FileConversionRequest& request, const FileConversionProgress& progress = {},
                       const TaskCancellation* cancellation = nullptr) const;

    // `image` redrawn as 8 bits a channel: over opaque white without an
    // alpha channel with `flatten`, else premultiplied with the alpha it
    // has (an opaque image stays without one). pixelLimit when the bitmap
    // cannot be made.
    static FileConversionOutcome<QImage> rasterize(const QImage& image, bool flatten);

    // `image` in `format` into `output`, lossy encoders at quality 90.
    FileConversionOutcome<std::monostate> encode(const QImage& image, FileConversionFormat format,
                                                 FileConversionOutput& output,
                                                 const TaskCancellation* cancellation = nullptr) const;

private:
    const ImageCodecs& m_codecs;
    PdfPageRenderer& m_pdfPages;
    QThreadPool m_worker;
    std::shared_ptr<bool> m_closing;
};

} // namespace pierlane
