/*
 * Runs a conversion as a chain of steps, each returning a value, a failure or the cancellation,
 * where the first stop ends the chain and becomes the answer. convert() wraps that chain in a
 * future and hands it to a one-thread pool, while convertNow() can also be called directly on the
 * caller's thread. The target format is checked before the source is read, and the temporary
 * output file is made only once a finished bitmap exists. Publishing comes last, so a conversion
 * that stops earlier leaves no file under a published name.
 */
#include "tools/conversion/FileConversionService.h"

#include "foundation/NumberedPublish.h"
#include "foundation/TaskCancellation.h"
#include "platform/ImageCanvas.h"
#include "tools/conversion/FileConversionOutput.h"
#include "tools/conversion/ImageCodecs.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>

namespace pierlane {

namespace {

// The quality every lossy encoder is given; lossless ones ignore it.
constexpr int lossyQuality = 90;

} // namespace

namespace FileConversionIO {

FileConversionOutcome<QString> preferredOutput(const FileConversionRequest& request)
{
    const QUrl& destination = request.destination.url;
    if (!destination.isLocalFile() || destination.toLocalFile().isEmpty())
        return FileConversionError::localFileRequired;
    const QString extension = fileExtension(request.format);
    if (request.destination.kind == FileConversionRequest::Destination::Kind::directory) {
        const QString stem = NumberedPublish::withoutPathExtension(request.source.fileName());
        return QDir(destination.toLocalFile()).filePath(stem + QStringLiteral("-converted.") + extension);
    }
    // Cleaning the path first resolves "." and ".." and drops a trailing slash before the
    // extension is cut: /d/x/../holiday.jpeg to PNG gives /d/holiday.png.
    return NumberedPublish::withoutPathExtension(QDir::cleanPath(destination.toLocalFile())) + QLatin1Char('.')
        + extension;
}

} // namespace FileConversionIO

FileConversionService::FileConversionService(const ImageCodecs& codecs, PdfPageRenderer& pdfPages)
    : m_codecs(codecs)
    , m_pdfPages(pdfPages)
    , m_closing(std::make_shared<bool>(false))
{
    // One thread is what keeps conversions from overlapping and runs them in the order they were
    // queued.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("FileConversionWorker"));
}

FileConversionService::~FileConversionService()
{
    *m_closing = true;
    // The queued lambdas hold `this`, so the members have to stay alive until the last of them has
    // run.
    m_worker.waitForDone();
}

QFuture<FileConversionService::Outcome> FileConversionService::convert(FileConversionRequest request,
                                                                        FileConversionProgress progress,
                                                                        std::shared_ptr<TaskCancellation> cancellation)
{
    // Shared because the pool stores its task as a copyable function, and QPromise can only be
    // moved.
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    // Work given up beforehand gets a finished future at once, without waiting its turn behind the
    // queue.
    if (wasCancelled(cancellation.get())) {
        promise->addResult(Outcome(FileConversionCancelled{}));
        promise->finish();
        return future;
    }
    m_worker.start([this, promise, request = std::move(request), progress = std::move(progress),
                    cancellation = std::move(cancellation), closing = m_closing] {
        // A service going away runs nothing more of its queue.
        if (*closing)
            promise->addResult(Outcome(FileConversionCancelled{}));
        else
            promise->addResult(convertNow(request, progress, cancellation.get()));
        promise->finish();
    });
    return future;
}

FileConversionService::Outcome FileConversionService::convertNow(const FileConversionRequest& request,
                                                                 const FileConversionProgress& progress,
                                                                 const TaskCancellation* cancellation) const
{
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    // FileConversionOutput::create() takes its limit as given, so the limits have to be checked
    // before anything uses them.
    if (!request.limits.isValid())
        return FileConversionError::invalidLimits;
    bool writable = false;
    // A format missing from the list leaves `writable` false and is refused like one that cannot
    // be written.
    for (const FileConversionCapability& capability : FileConversionCapability::current(m_codecs)) {
        if (capability.format == request.format)
            writable = capability.canWrite;
    }
    if (!writable)
        return FileConversionError::unavailableDestination;

    reportStage(progress, FileConversionStage::reading);
    FileConversionOutcome<QByteArray> bytes =
        FileConversionIO::read(request.source, request.limits.inputBytes, cancellation);
    if (auto stop = stopOf<FileConversionResult>(bytes))
        return *stop;
    FileConversionOutcome<FileConversionDecoded> decoded = FileConversionRaster::decode(
        std::get<QByteArray>(bytes), request.limits, m_codecs, m_pdfPages, progress, cancellation);
    if (auto stop = stopOf<FileConversionResult>(decoded))
        return *stop;
    // The source's bytes are done with before the bitmaps grow.
    bytes = QByteArray();
    // A reference into `decoded`, which must stay untouched to the end: the source format is read
    // from it for the result.
    const FileConversionDecoded& source = std::get<FileConversionDecoded>(decoded);
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    FileConversionOutcome<QImage> raster = rasterize(source.image, flattensTransparency(request.format));
    if (auto stop = stopOf<FileConversionResult>(raster))
        return *stop;
    const QImage& image = std::get<QImage>(raster);

    reportStage(progress, FileConversionStage::encoding);
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    // A destination that is not a local file is found out only here, so a failure of the source is
    // reported ahead of it.
    FileConversionOutcome<QString> preferred = FileConversionIO::preferredOutput(request);
    if (auto stop = stopOf<FileConversionResult>(preferred))
        return *stop;
    const QString& preferredPath = std::get<QString>(preferred);
    // The temporary file goes into the folder of the final name, since publishing makes a hard
    // link and a link cannot cross file systems.
    FileConversionOutcome<std::unique_ptr<FileConversionOutput>> made = FileConversionOutput::create(
        QFileInfo(preferredPath).absolutePath(), request.limits.outputBytes, cancellation);
    if (auto stop = stopOf<FileConversionResult>(made))
        return *stop;
    // Released on every path below, which removes the temporary name.
    const std::unique_ptr<FileConversionOutput> output =
        std::move(std::get<std::unique_ptr<FileConversionOutput>>(made));
    FileConversionOutcome<std::monostate> encoded = encode(image, request.format, *output, cancellation);
    if (auto stop = stopOf<FileConversionResult>(encoded))
        return *stop;
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};

    reportStage(progress, FileConversionStage::saving);
    FileConversionOutcome<QString> published = output->publish(preferredPath);
    if (auto stop = stopOf<FileConversionResult>(published))
        return *stop;
    // The path is the one publish() answered, possibly a numbered variant of the preferred one.
    // The sides are those of the bitmap that was encoded.
    return FileConversionResult{QUrl::fromLocalFile(std::get<QString>(published)), source.sourceFormat,
                                request.format, image.width(), image.height()};
}

FileConversionOutcome<QImage> FileConversionService::rasterize(const QImage& image, bool flatten)
{
    // The second argument asks to keep alpha, the opposite of `flatten`: a JPEG copy passes false,
    // a PNG copy true.
    QImage bitmap = ImageCanvas::drawnOnBitmap(image, !flatten);
    if (bitmap.isNull())
        return FileConversionError::pixelLimit;
    return bitmap;
}

FileConversionOutcome<std::monostate> FileConversionService::encode(const QImage& image,
                                                                    FileConversionFormat format,
                                                                    FileConversionOutput& output,
                                                                    const TaskCancellation* cancellation) const
{
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    if (format == FileConversionFormat::pdf)
        return FileConversionPDF::encode(image, output, cancellation);
    // convertNow() has already asked this, but encode() can be called on its own.
    if (!m_codecs.writableTypes().contains(mimeType(format)))
        return FileConversionError::unavailableDestination;
    const bool written = m_codecs.encode(image, mimeType(format), lossyQuality, output.device(), cancellation);
    if (wasCancelled(cancellation))
        return FileConversionCancelled{};
    // The writer's flags come before the encoder's own answer, which cannot say why it failed. An
    // encoder stopped at the default cap of 134,217,728 bytes thus ends as outputLimit, not
    // encodeFailed, and a refused write counts even if the encoder reported success.
    if (auto failure = output.encoderWriteFailure())
        return *failure;
    if (!written)
        return FileConversionError::encodeFailed;
    return std::monostate{};
}

} // namespace pierlane
