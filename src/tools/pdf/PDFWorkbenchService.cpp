/*
 * Assembles a new PDF from pages of sources held in memory and passes its bytes on to be
 * published. The cheap refusals come first, then parsing, then the copying of pages, and writing
 * comes last, so a failure before that step leaves nothing on disk. exportNow does all this on the
 * calling thread; exportPages wraps the same call in a job for the worker and has the outcome
 * delivered.
 */
#include "tools/pdf/PDFWorkbenchService.h"

#include "foundation/StandardizedPath.h"
#include "tools/pdf/PDFWorkbenchIO.h"

#include <algorithm>
#include <map>

namespace pierlane {

PDFWorkbenchService::PDFWorkbenchService(const PdfDocumentEngine& engine, PdfPageRenderer& renderer)
    : m_engine(engine)
    , m_renderer(renderer)
{
}

PDFWorkbenchService::~PDFWorkbenchService() = default;

PDFWorkbenchOutcome<QUrl> PDFWorkbenchService::exportNow(const QList<PDFWorkbenchPage>& pages,
                                                         const QList<PDFWorkbenchSource>& sources,
                                                         const QUrl& destination, const PDFWorkbenchLimits& limits,
                                                         const TaskCancellation* cancellation) const
{
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    if (pages.isEmpty())
        return PDFWorkbenchError::emptySelection;
    if (pages.size() > limits.pages)
        return PDFWorkbenchError::pageLimit;
    if (sources.size() > limits.files)
        return PDFWorkbenchError::fileLimit;

    // An original is never overwritten, also when the destination reaches it
    // through a symbolic link; checked before anything is parsed.
    const QString target = destination.isLocalFile() ? standardizedPath(destination.toLocalFile()) : QString();
    for (const PDFWorkbenchSource& source : sources) {
        if (!target.isEmpty() && source.url.isLocalFile() && standardizedPath(source.url.toLocalFile()) == target)
            return PDFWorkbenchError::outputExists;
    }

    // Each source a page uses is parsed once, however many of its pages go
    // out; unused ones only count towards the byte total.
    std::map<QUuid, std::unique_ptr<PdfSourceDocument>> documents;
    qint64 total = 0;
    for (const PDFWorkbenchSource& source : sources) {
        // Each size is tested against the room left before it is added, so total never passes the
        // limit and the subtraction never goes negative. With a limit of 100 and 70 counted, 30
        // more bytes pass and 31 do not.
        const qint64 size = source.data.size();
        if (size > limits.fileBytes || limits.totalBytes - total < size)
            return PDFWorkbenchError::byteLimit;
        total += size;
        const bool used = std::any_of(pages.cbegin(), pages.cend(),
                                      [&](const PDFWorkbenchPage& page) { return page.sourceID == source.id; });
        // If two sources carry the same id, the first one parsed serves all pages with that id.
        if (!used || documents.count(source.id))
            continue;
        auto opened = document(m_engine, source.data);
        if (auto* error = std::get_if<PDFWorkbenchError>(&opened))
            return *error;
        documents.emplace(source.id, std::move(std::get<std::unique_ptr<PdfSourceDocument>>(opened)));
    }

    std::unique_ptr<PdfNewDocument> assembled = m_engine.createDocument();
    if (!assembled)
        return PDFWorkbenchError::saveFailed;
    // Pages go out in list order, and a page listed twice is written twice.
    for (const PDFWorkbenchPage& page : pages) {
        if (PDFWorkbenchIO::cancelled(cancellation))
            return PDFWorkbenchCancelled{};
        const auto found = documents.find(page.sourceID);
        // Indexes start at zero: a document of three pages takes 0 to 2, and 3 is refused before
        // the page is asked for. A page whose source was not passed in ends here too.
        if (found == documents.end() || page.sourceIndex < 0 || page.sourceIndex >= found->second->pageCount())
            return PDFWorkbenchError::missingPage;
        const std::optional<PdfPageGeometry> geometry = found->second->page(page.sourceIndex);
        if (!geometry)
            return PDFWorkbenchError::missingPage;
        // The page record carries no geometry, so the check is made on the document just parsed.
        if (const auto refused = validate(*geometry))
            return *refused;
        // The wanted rotation replaces the page's own; it is not added to it.
        if (!assembled->appendPage(*found->second, page.sourceIndex, int(normalizedRotation(page.rotation))))
            return PDFWorkbenchError::missingPage;
    }
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    std::optional<QByteArray> bytes = assembled->serialize();
    // The serialized bytes stand on their own, so the new document is released first, then the
    // sources it drew from. Their memory is free before the write starts.
    assembled.reset();
    documents.clear();
    if (!bytes)
        return PDFWorkbenchError::saveFailed;
    // The output's size is known only after serializing, so its limit is applied at this step and
    // not with the checks above.
    const auto published = PDFWorkbenchIO::publish(*bytes, destination, limits.outputBytes, cancellation);
    if (auto* error = std::get_if<PDFWorkbenchError>(&published))
        return *error;
    if (std::holds_alternative<PDFWorkbenchCancelled>(published))
        return PDFWorkbenchCancelled{};
    // The URL is returned as the caller gave it, not in the standardized form used for the
    // comparison with the originals.
    return destination;
}

// The lists are moved into the job, which no longer depends on the caller's copies. The service
// itself is captured as a bare pointer and must outlive the job; the cancellation is shared, so
// the caller can still raise it.
void PDFWorkbenchService::exportPages(QList<PDFWorkbenchPage> pages, QList<PDFWorkbenchSource> sources,
                                      QUrl destination, PDFWorkbenchLimits limits,
                                      std::shared_ptr<TaskCancellation> cancellation, ExportDelivery deliver)
{
    submit(
        [this, pages = std::move(pages), sources = std::move(sources), destination = std::move(destination), limits,
         cancellation] { return exportNow(pages, sources, destination, limits, cancellation.get()); },
        std::move(deliver));
}

// Blocks the calling thread and cancels nothing: for a short wait, raise the cancellations of the
// running jobs first.
void PDFWorkbenchService::waitForDone()
{
    m_worker.waitForDone();
}

} // namespace pierlane
