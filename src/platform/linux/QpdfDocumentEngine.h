#pragma once

// The PDF structure engine over qpdf: documents are parsed from memory,
// pages are copied into a new document with qpdf's foreign-object copy, and
// the new document is written into memory.

#include "platform/PdfDocumentEngine.h"

namespace pierlane {

class QpdfDocumentEngine : public PdfDocumentEngine {
public:
    using PdfDocumentEngine::open;
    Opened open(const QByteArray& bytes, std::optional<qint64> maximumPages) const override;
    std::unique_ptr<PdfNewDocument> createDocument() const override;
};

} // namespace pierlane
