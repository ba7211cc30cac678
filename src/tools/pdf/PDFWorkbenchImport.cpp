/*
 * Builds the imported batch in a local value and hands it back only after the last file has
 * passed, so an early return drops whatever was gathered. Each file takes the same path: a bounded
 * read, the byte total, the page count, then a check of each page. The limits are measured against
 * what was held at the start plus what this batch has added so far.
 */
#include "tools/pdf/PDFWorkbenchImport.h"

#include "tools/pdf/PDFWorkbenchIO.h"
#include "tools/pdf/PDFWorkbenchService.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace pierlane {

// Pages are counted from the assembly, not from the files: a page taken out of it frees page room
// at once, while the bytes of its source count for as long as that source is in the list.
PDFWorkbenchHoldings holdingsOf(const QList<PDFWorkbenchSource>& sources, const PDFWorkbenchAssembly& assembly)
{
    PDFWorkbenchHoldings held;
    held.sources = sources.size();
    held.pages = assembly.pages.size();
    for (const PDFWorkbenchSource& source : sources)
        held.bytes += source.data.size();
    return held;
}

PDFWorkbenchOutcome<PDFWorkbenchImported> importPDFs(const PdfDocumentEngine& engine, const QList<QUrl>& urls,
                                                    const PDFWorkbenchHoldings& held, const PDFWorkbenchLimits& limits,
                                                    const TaskCancellation* cancellation)
{
    // Comparing with the room left avoids a sum that could overflow. With a limit of 20 files and
    // 18 held, two URLs pass and three are refused before a file is opened.
    if (limits.files - held.sources < urls.size())
        return PDFWorkbenchError::fileLimit;
    PDFWorkbenchImported imported;
    qint64 total = held.bytes;
    for (const QUrl& url : urls) {
        if (PDFWorkbenchIO::cancelled(cancellation))
            return PDFWorkbenchCancelled{};
        auto read = PDFWorkbenchIO::read(url, limits.fileBytes, cancellation);
        if (auto* error = std::get_if<PDFWorkbenchError>(&read))
            return *error;
        if (std::holds_alternative<PDFWorkbenchCancelled>(read))
            return PDFWorkbenchCancelled{};
        QByteArray bytes = std::get<QByteArray>(std::move(read));
        if (limits.totalBytes - total < bytes.size())
            return PDFWorkbenchError::byteLimit;
        total += bytes.size();

        // A file with more pages than there is room for is refused from its
        // page count, before its pages are loaded.
        const qint64 room = limits.pages - held.pages - imported.pages.size();
        // Room is negative when more pages are held than the limit allows. The parser then gets 0,
        // but the comparison below uses the unclamped value and refuses even a document without
        // pages.
        auto opened = PDFWorkbenchService::document(engine, bytes, std::max<qint64>(room, 0));
        if (auto* error = std::get_if<PDFWorkbenchError>(&opened))
            return *error;
        const PdfSourceDocument& document = *std::get<std::unique_ptr<PdfSourceDocument>>(opened);
        const qint64 count = document.pageCount();
        if (room < count)
            return PDFWorkbenchError::pageLimit;

        // A fresh id for each read makes a file listed twice two separate sources, and its pages
        // find the right one by that id.
        const PDFWorkbenchSource source{QUuid::createUuid(), url, bytes};
        const QString name = QFileInfo(url.path()).fileName();
        for (qint64 index = 0; index < count; ++index) {
            if (PDFWorkbenchIO::cancelled(cancellation))
                return PDFWorkbenchCancelled{};
            const std::optional<PdfPageGeometry> page = document.page(index);
            if (!page)
                return PDFWorkbenchError::malformed;
            if (const auto refused = PDFWorkbenchService::validate(*page))
                return *refused;
            // The rotation arrives as a floating-point number and is rounded to whole degrees
            // first, so 89.6 is normalized as 90.
            imported.pages.append({QUuid::createUuid(), source.id, name, index,
                                   normalizedRotation(qint64(std::llround(page->rotation)))});
        }
        imported.sources.append(source);
    }
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    return imported;
}

} // namespace pierlane
