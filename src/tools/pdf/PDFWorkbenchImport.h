#pragma once

// Reading a batch of PDF files into sources and pages, all or nothing: one
// unreadable file, one refused page or one exceeded limit fails the whole
// batch with that file's failure, and nothing of it is kept. The room left
// is measured from a snapshot of what the workbench already holds, taken
// before the work starts, so the worker never reads the model.
//
// Blocks; runs on the export service's worker.

#include "foundation/TaskCancellation.h"
#include "platform/PdfDocumentEngine.h"
#include "tools/pdf/PDFWorkbenchValues.h"

#include <QList>
#include <QUrl>

namespace pierlane {

struct PDFWorkbenchHoldings {
    qint64 sources = 0;
    qint64 pages = 0;
    qint64 bytes = 0;

    friend bool operator==(const PDFWorkbenchHoldings&, const PDFWorkbenchHoldings&) = default;
};

struct PDFWorkbenchImported {
    QList<PDFWorkbenchSource> sources;
    // In file order, each file's pages in its own order, each with the
    // page's own rotation.
    QList<PDFWorkbenchPage> pages;
};

// What is held in `sources` (one per file, their pages and bytes).
PDFWorkbenchHoldings holdingsOf(const QList<PDFWorkbenchSource>& sources, const PDFWorkbenchAssembly& assembly);

PDFWorkbenchOutcome<PDFWorkbenchImported> importPDFs(const PdfDocumentEngine& engine, const QList<QUrl>& urls,
                                                    const PDFWorkbenchHoldings& held, const PDFWorkbenchLimits& limits,
                                                    const TaskCancellation* cancellation = nullptr);

} // namespace pierlane
