#pragma once

// The PDF structure engine over qpdf: documents are parsed from memory,
// pages are copied into a new document with qpdf's foreign-object copy, and
// the new document is written into memory.

#include "platform/PdfDocumentEngine.h"

namespace pierlane {

class QpdfDocumentEngine : public PdfDocumentEngine {
public:
    Opened open(const QByteArray& bytes) const override;
    std::unique_ptr<PdfNewDocument> createDocument() const override;
};

} // namespace pierlane
