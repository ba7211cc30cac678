// PDFs offered to the workbench: whatever bytes a file holds, opening it and
// checking its pages never crashes; what is accepted is neither encrypted nor
// empty, and the pages it accepts can be assembled into a new PDF that opens
// again with those pages, each turned as asked and still acceptable. Opened
// with the workbench's room for pages, a file refused for its page count
// (counted before any page is loaded) is never one that opens with no more
// pages than that.

#include "FuzzSupport.h"

#include "platform/linux/QpdfDocumentEngine.h"
#include "tools/pdf/PDFWorkbenchService.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QpdfDocumentEngine engine;
    const QByteArray input = fuzz::inputBytes(data, size);
    auto opened = PDFWorkbenchService::document(engine, input);
    const qint64 room = PDFWorkbenchLimits{}.pages;
    auto bounded = PDFWorkbenchService::document(engine, input, room);
    PIERLANE_FUZZ_CHECK(!std::holds_alternative<PDFWorkbenchCancelled>(bounded));
    if (const auto* refused = std::get_if<PDFWorkbenchError>(&bounded); refused && *refused == PDFWorkbenchError::pageLimit) {
        const auto* all = std::get_if<std::unique_ptr<PdfSourceDocument>>(&opened);
        PIERLANE_FUZZ_CHECK(!all || (*all)->pageCount() > room);
    }
    auto* accepted = std::get_if<std::unique_ptr<PdfSourceDocument>>(&opened);
    PIERLANE_FUZZ_CHECK(!std::holds_alternative<PDFWorkbenchCancelled>(opened));
    if (!accepted)
        return 0;
    const PdfSourceDocument& document = **accepted;
    PIERLANE_FUZZ_CHECK(document.pageCount() > 0);
    PIERLANE_FUZZ_CHECK(!document.isEncrypted());

    // A few pages are enough to follow each copy; a page tree of thousands
    // would only make the run slow.
    const qint64 checked = std::min<qint64>(document.pageCount(), 8);
    std::unique_ptr<PdfNewDocument> assembled = engine.createDocument();
    PIERLANE_FUZZ_CHECK(assembled != nullptr);
    QList<int> rotations;
    for (qint64 index = 0; index < checked; ++index) {
        const std::optional<PdfPageGeometry> page = document.page(index);
        if (!page || PDFWorkbenchService::validate(*page))
            continue;
        const int rotation = int(normalizedRotation(index * 90));
        if (assembled->appendPage(document, index, rotation))
            rotations.append(rotation);
    }
    if (rotations.isEmpty())
        return 0;
    const std::optional<QByteArray> bytes = assembled->serialize();
    if (!bytes)
        return 0;
    auto reopened = PDFWorkbenchService::document(engine, *bytes);
    auto* copy = std::get_if<std::unique_ptr<PdfSourceDocument>>(&reopened);
    PIERLANE_FUZZ_CHECK(copy != nullptr);
    PIERLANE_FUZZ_CHECK((*copy)->pageCount() == rotations.size());
    for (qsizetype i = 0; i < rotations.size(); ++i) {
        const std::optional<PdfPageGeometry> page = (*copy)->page(i);
        PIERLANE_FUZZ_CHECK(page.has_value());
        PIERLANE_FUZZ_CHECK(page->rotation == rotations[i]);
        PIERLANE_FUZZ_CHECK(!PDFWorkbenchService::validate(*page));
    }
    return 0;
}
