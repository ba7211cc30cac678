// What the workbench accepts of PDF data and pages: apart from the service's
// worker, so that the import, the batch workflows and the fuzz target share
// exactly these rules.

#include "tools/pdf/PDFWorkbenchService.h"

#include <cmath>

namespace pierlane {

namespace {

// A page box this far from the origin, or this large, is no page anyone
// made: drawing or copying it would only spend memory.
constexpr double kMaximumOrigin = 100'000;
constexpr double kMaximumSide = 20'000;

bool acceptableBox(const QRectF& box)
{
    const double x = box.x();
    const double y = box.y();
    const double width = std::abs(box.width());
    const double height = std::abs(box.height());
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaximumOrigin || std::abs(y) > kMaximumOrigin)
        return false;
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && width <= kMaximumSide
        && height <= kMaximumSide;
}

} // namespace

PDFWorkbenchOutcome<std::unique_ptr<PdfSourceDocument>> PDFWorkbenchService::document(
    const PdfDocumentEngine& engine, const QByteArray& bytes, std::optional<qint64> maximumPages)
{
    PdfDocumentEngine::Opened opened = engine.open(bytes, maximumPages);
    switch (opened.status) {
    case PdfDocumentEngine::OpenStatus::unreadable:
        return PDFWorkbenchError::malformed;
    case PdfDocumentEngine::OpenStatus::locked:
        return PDFWorkbenchError::encrypted;
    case PdfDocumentEngine::OpenStatus::tooManyPages:
        return PDFWorkbenchError::pageLimit;
    case PdfDocumentEngine::OpenStatus::opened:
        break;
    }
    if (!opened.document)
        return PDFWorkbenchError::malformed;
    // An encrypted file with an empty user password opens silently; it is
    // refused all the same, since its copy would carry the encryption's
    // promises without keeping them.
    if (opened.document->isEncrypted())
        return PDFWorkbenchError::encrypted;
    if (opened.document->pageCount() <= 0)
        return PDFWorkbenchError::malformed;
    return std::move(opened.document);
}

std::optional<PDFWorkbenchError> PDFWorkbenchService::validate(const PdfPageGeometry& page)
{
    if (!acceptableBox(page.mediaBox) || !acceptableBox(page.cropBox))
        return PDFWorkbenchError::malformed;
    if (!std::isfinite(page.rotation) || std::fmod(page.rotation, 90.0) != 0)
        return PDFWorkbenchError::malformed;
    return std::nullopt;
}

} // namespace pierlane
