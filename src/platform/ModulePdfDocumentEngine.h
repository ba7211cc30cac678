#pragma once

// PDF structure through the qpdf backend built as a loadable module: qpdf and
// what it brings are mapped the first time a PDF is opened or built, never by
// a process that handles no PDF. Without the module every PDF opens as
// unreadable and no new document can be made.

#include "platform/BackendModule.h"
#include "platform/PdfDocumentEngine.h"

namespace pierlane {

class ModulePdfDocumentEngine : public PdfDocumentEngine {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModulePdfDocumentEngine(QStringList folders = {});
    ~ModulePdfDocumentEngine() override;

    using PdfDocumentEngine::open;
    Opened open(const QByteArray& bytes, std::optional<qint64> maximumPages) const override;
    std::unique_ptr<PdfNewDocument> createDocument() const override;

    // Whether the module has been loaded.
    bool isLoaded() const;

private:
    // Loaded on first use, also from the const operations.
    mutable BackendModuleObject<PdfDocumentEngine> m_engine;
};

} // namespace pierlane
