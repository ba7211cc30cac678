/*
 * Tells what each chosen file is before a workflow runs, and checks the files a workflow wrote.
 * Both ways read the whole file and share the PDF and image checks, with page limits of their own.
 * Inspections run one after another on a worker thread that the object owns, while an output is
 * checked on the caller's thread. An inspection gives either the full list in the order asked or
 * the first stop, and no partial list.
 */
#include "tools/workflows/WendoTaskFiles.h"

#include "dock/model/conversion/FileConversionOutput.h"
#include "dock/model/conversion/ImageCodecs.h"
#include "foundation/StandardizedPath.h"
#include "foundation/TaskCancellation.h"
#include "platform/PdfDocumentEngine.h"

#include <QFileInfo>
#include <QPromise>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// The form two chosen URLs are compared in: a local path absolute, with "."
// and ".." and symbolic links resolved, so that two names of one file meet.
QString standardized(const QUrl& url)
{
    if (WendoTaskFiles::isLocalFileURL(url))
        return QStringLiteral("file:") + standardizedPath(WendoTaskFiles::localPath(url));
    return url.adjusted(QUrl::NormalizePathSegments).toString();
}

bool isSoundPageBox(const QRectF& box)
{
    const double values[] = {box.x(), box.y(), box.width(), box.height()};
    for (double value : values) {
        // An infinite or undefined x or y would slip through the size tests below, which look at
        // width and height alone.
        if (!std::isfinite(value))
            return false;
    }
    return box.width() > 0 && box.height() > 0 && box.width() <= WendoTaskLimits::pageSide &&
           box.height() <= WendoTaskLimits::pageSide;
}

const QByteArray zipSignature("PK\x03\x04", 4);
const QByteArray compoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

} // namespace

bool WendoTaskFiles::isLocalFileURL(const QUrl& url)
{
    return url.scheme() == QLatin1String("file") &&
           (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
}

QString WendoTaskFiles::localPath(const QUrl& url)
{
    QUrl local = url;
    // With the host left in, toLocalFile() would put it before the path, as in
    // //localhost/a/x.png.
    local.setHost(QString());
    return local.toLocalFile();
}

WendoTaskFiles::WendoTaskFiles(const ImageCodecs& codecs, const PdfDocumentEngine& engine)
    : m_codecs(codecs), m_engine(engine)
{
    // One thread makes inspections run in the order they were asked for, so the files of two
    // selections are not read side by side.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("WendoTaskInspector"));
}

WendoTaskFiles::~WendoTaskFiles()
{
    // The queued tasks use this object through a plain pointer, so it must not go before the last
    // of them has run. Cancelling them beforehand keeps the wait short.
    m_worker.waitForDone();
}

QFuture<WendoTaskFiles::Inspection> WendoTaskFiles::inspect(QList<QUrl> urls,
                                                           std::shared_ptr<TaskCancellation> cancellation)
{
    auto promise = std::make_shared<QPromise<Inspection>>();
    QFuture<Inspection> future = promise->future();
    promise->start();
    m_worker.start([this, promise, urls = std::move(urls), cancellation = std::move(cancellation)] {
        promise->addResult(inspectNow(urls, cancellation.get()));
        promise->finish();
    });
    return future;
}

WendoTaskFiles::Inspection WendoTaskFiles::inspectNow(const QList<QUrl>& urls,
                                                      const TaskCancellation* cancellation) const
{
    if (urls.isEmpty() || urls.size() > WendoTaskLimits::files)
        return WendoTaskError::selection;
    QSet<QString> seen;
    for (const QUrl& url : urls)
        seen.insert(standardized(url));
    // The set drops repeats, so fewer entries than URLs means that one file was chosen twice. The
    // selection is then refused as a whole and not thinned out, before any file is read.
    if (seen.size() < urls.size())
        return WendoTaskError::selection;

    QList<WendoTaskFile> files;
    qint64 total = 0;
    for (const QUrl& url : urls) {
        if (wasCancelled(cancellation))
            return WendoTaskCancelled{};
        if (!isLocalFileURL(url))
            return WendoTaskError::selection;
        // classify() adds each file's size to total, so the limit on the selection's bytes stops
        // the loop at the file that passes it.
        WendoTaskOutcome<WendoTaskFile> file = classify(url, total, cancellation);
        if (auto stop = stopOf<QList<WendoTaskFile>>(file))
            return *stop;
        files.append(std::get<WendoTaskFile>(std::move(file)));
    }
    // Each PDF has met its own page limit by now; this one is for all of them together. Were both
    // limits 100, two PDFs of 60 pages would pass singly and fail here with 120.
    qint64 pdfPages = 0;
    for (const WendoTaskFile& file : files) {
        if (file.kind == WendoTaskFileKind::pdf)
            pdfPages += file.pages;
    }
    if (pdfPages > WendoTaskLimits::selectionPDFPages)
        return PDFWorkbenchError::pageLimit;
    return files;
}

WendoTaskOutcome<WendoTaskFile> WendoTaskFiles::classify(const QUrl& url, qint64& total,
                                                         const TaskCancellation* cancellation) const
{
    WendoTaskOutcome<QByteArray> read =
        workflowOutcome(FileConversionIO::read(QUrl::fromLocalFile(localPath(url)), WendoTaskLimits::fileBytes,
                                               cancellation));
    if (auto stop = stopOf<WendoTaskFile>(read))
        return *stop;
    const QByteArray& data = std::get<QByteArray>(read);
    const qint64 bytes = data.size();
    total += bytes;
    if (total > WendoTaskLimits::selectionBytes)
        return WendoTaskError::selection;

    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension == QLatin1String("pptx") || extension == QLatin1String("ppt")) {
        // For presentations the extension chooses which signature must be there. A .ppt that
        // starts with the zip signature is unsupported and is not tried as a PDF or an image
        // afterwards.
        const QByteArray& signature = extension == QLatin1String("pptx") ? zipSignature : compoundSignature;
        if (!data.startsWith(signature))
            return WendoTaskError::unsupported;
        // Slides are not counted, so the page count is 0.
        return WendoTaskFile{url, WendoTaskFileKind::presentation, extension.toUpper(), 0, bytes};
    }
    // An image signature at offset 0 settles it before the PDF marker is
    // looked for: a valid PNG or JPEG may carry "%PDF-" in a text chunk or a
    // comment within its first KiB.
    const bool isPDF = ImageCodecs::signatureType(data).isEmpty() &&
                       data.left(WendoTaskLimits::pdfSignatureWindow).contains("%PDF-");
    if (isPDF) {
        if (bytes > WendoTaskLimits::pdfBytes)
            return WendoTaskError::selection;
        WendoTaskOutcome<qint64> pages = pdfPages(data, WendoTaskLimits::pdfPages, cancellation);
        if (auto stop = stopOf<WendoTaskFile>(pages))
            return *stop;
        return WendoTaskFile{url, WendoTaskFileKind::pdf, QStringLiteral("PDF"), std::get<qint64>(pages), bytes};
    }
    // What is left must be an image, judged by its bytes: a PNG named photo.jpg is listed as a
    // PNG.
    WendoTaskOutcome<FileConversionFormat> format = imageFormat(data);
    if (auto stop = stopOf<WendoTaskFile>(format))
        return *stop;
    return WendoTaskFile{url, WendoTaskFileKind::image, title(std::get<FileConversionFormat>(format)), 1, bytes};
}

WendoTaskOutcome<qint64> WendoTaskFiles::pdfPages(const QByteArray& data, qint64 maximum,
                                                  const TaskCancellation* cancellation) const
{
    // A file of more pages is refused from the count, before they are loaded.
    PdfDocumentEngine::Opened opened = m_engine.open(data, std::max<qint64>(maximum, 0));
    if (opened.status != PdfDocumentEngine::OpenStatus::opened || !opened.document ||
        opened.document->isEncrypted())
        return WendoTaskError::unsupported;
    const qint64 count = opened.document->pageCount();
    // The count is tested here as well, and a document without pages is refused.
    if (count < 1 || count > maximum)
        return WendoTaskError::unsupported;
    for (qint64 index = 0; index < count; ++index) {
        if (wasCancelled(cancellation))
            return WendoTaskCancelled{};
        const std::optional<PdfPageGeometry> page = opened.document->page(index);
        // One missing page or unsound box refuses the whole document.
        if (!page || !isSoundPageBox(page->mediaBox))
            return WendoTaskError::unsupported;
    }
    return count;
}

WendoTaskOutcome<FileConversionFormat> WendoTaskFiles::imageFormat(const QByteArray& data) const
{
    const auto probed = m_codecs.probe(data);
    const auto* probe = std::get_if<ImageCodecs::Probe>(&probed);
    // Exactly one image is accepted, so an animation or a file of several pictures is unsupported.
    if (!probe || probe->imageCount != 1 || probe->type.isEmpty())
        return WendoTaskError::unsupported;
    std::optional<FileConversionFormat> format;
    for (const FileConversionCapability& capability : FileConversionCapability::current(m_codecs)) {
        // PDF is left out because it has its own check. A type that is recognised but cannot be
        // read with these codecs finds no format and is refused.
        if (capability.format != FileConversionFormat::pdf && capability.canRead &&
            mimeType(capability.format) == probe->type) {
            format = capability.format;
            break;
        }
    }
    if (!format)
        return WendoTaskError::unsupported;
    // Held in 64 bits for the product below: 60000 by 60000 is 3.6 billion, more than a 32-bit int
    // can hold. The side limits come first and so bound that product.
    const qint64 width = probe->size.width();
    const qint64 height = probe->size.height();
    if (width < 1 || height < 1 || width > WendoTaskLimits::imageSide || height > WendoTaskLimits::imageSide)
        return WendoTaskError::unsupported;
    if (width * height > WendoTaskLimits::imagePixels || width * height > WendoTaskLimits::imageDecodedPixels)
        return FileConversionError::pixelLimit;
    return *format;
}

WendoTaskFiles::Validation WendoTaskFiles::validateOutput(const QUrl& url, FileConversionFormat format,
                                                         const TaskCancellation* cancellation) const
{
    WendoTaskOutcome<QByteArray> read =
        workflowOutcome(FileConversionIO::read(url, WendoTaskLimits::outputBytes, cancellation));
    if (auto stop = stopOf<std::monostate>(read))
        return *stop;
    const QByteArray& data = std::get<QByteArray>(read);
    if (format == FileConversionFormat::pdf) {
        // An output that is encrypted, has no pages or has an unsound page box fails just as an
        // input would, and with the same error.
        WendoTaskOutcome<qint64> pages = pdfPages(data, WendoTaskLimits::outputPDFPages, cancellation);
        if (auto stop = stopOf<std::monostate>(pages))
            return *stop;
        return std::monostate{};
    }
    WendoTaskOutcome<FileConversionFormat> found = imageFormat(data);
    if (auto stop = stopOf<std::monostate>(found))
        return *stop;
    // The file must hold the format that was asked for: a JPEG found where a PNG was ordered is an
    // invalid output, although it is a sound image.
    if (std::get<FileConversionFormat>(found) != format)
        return WendoTaskError::invalidOutput;
    return std::monostate{};
}

} // namespace pierlane
