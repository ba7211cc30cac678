#pragma once

// The PDF work of one workbench, off the main thread: building and
// publishing the new PDF from an ordered list of pages, drawing page
// previews, and the model's imports. All of it runs on the service's own worker, one request at a
// time, so an import, an export and the previews of one model never
// overlap. The bytes come from the sources held in memory; the original
// files are never opened here and never written.
//
// Which PDF data and which pages the workbench accepts (document, validate)
// are pure functions of their input, for any thread; the import and the
// batch workflows use them as well.

#include "foundation/SerialWorker.h"
#include "foundation/TaskCancellation.h"
#include "platform/PdfDocumentEngine.h"
#include "platform/PdfPageRenderer.h"
#include "tools/pdf/PDFWorkbenchValues.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pierlane {

class PDFWorkbenchService {
public:
    // `engine` reads and builds documents, `renderer` draws the previews.
    PDFWorkbenchService(const PdfDocumentEngine& engine, PdfPageRenderer& renderer);
    // Drops the requests that have not started and waits for the running one.
    ~PDFWorkbenchService();

    PDFWorkbenchService(const PDFWorkbenchService&) = delete;
    PDFWorkbenchService& operator=(const PDFWorkbenchService&) = delete;

    // The document in `bytes`: it has a page and is neither encrypted (also
    // when it opens without a password) nor locked. Otherwise malformed or
    // encrypted; pageLimit when it has more than `maximumPages` pages (given),
    // found before its pages are loaded.
    static PDFWorkbenchOutcome<std::unique_ptr<PdfSourceDocument>> document(
        const PdfDocumentEngine& engine, const QByteArray& bytes, std::optional<qint64> maximumPages = std::nullopt);
    // Nothing when the page can be placed in a new PDF as it is; malformed
    // when a box (media, then crop) lies outside what a page can be or its
    // rotation is not a multiple of 90.
    static std::optional<PDFWorkbenchError> validate(const PdfPageGeometry& page);

    // Builds the new PDF from `pages` (in order, each with its own rotation)
    // of `sources` and publishes it at `destination` without replacing a
    // file; the destination exactly as passed in. Blocks; all or nothing.
    PDFWorkbenchOutcome<QUrl> exportNow(const QList<PDFWorkbenchPage>& pages, const QList<PDFWorkbenchSource>& sources,
                                        const QUrl& destination, const PDFWorkbenchLimits& limits,
                                        const TaskCancellation* cancellation = nullptr) const;

    // exportNow on the worker; `deliver` is called on the thread that made
    // the service. Cancelling `cancellation` stops the export at its next
    // checkpoint.
    using ExportDelivery = std::function<void(PDFWorkbenchOutcome<QUrl>)>;
    void exportPages(QList<PDFWorkbenchPage> pages, QList<PDFWorkbenchSource> sources, QUrl destination,
                     PDFWorkbenchLimits limits, std::shared_ptr<TaskCancellation> cancellation,
                     ExportDelivery deliver);

    // The side of a preview, in pixels, and of the area the page is fitted
    // into, centred, with white around it.
    static constexpr int thumbnailSide = 176;
    static constexpr int thumbnailArea = 168;

    // A PNG of thumbnailSide square pixels showing `page` of `source` as it
    // will be exported (turned by its rotation), fitted into the central
    // thumbnailArea over white. Blocks. Previews of one source in a row
    // parse it once.
    PDFWorkbenchOutcome<QByteArray> thumbnailNow(const PDFWorkbenchPage& page, const PDFWorkbenchSource& source,
                                                 const TaskCancellation* cancellation = nullptr);
    using ThumbnailDelivery = std::function<void(PDFWorkbenchOutcome<QByteArray>)>;
    void thumbnail(PDFWorkbenchPage page, PDFWorkbenchSource source, std::shared_ptr<TaskCancellation> cancellation,
                   ThumbnailDelivery deliver);

    // Runs `job` on the worker in turn with the service's own requests, and
    // `deliver` with its result on the thread that made the service.
    template <typename Job, typename Deliver>
    void submit(Job job, Deliver deliver)
    {
        m_worker.submit(QUuid(), std::move(job), std::move(deliver));
    }

    const PdfDocumentEngine& engine() const { return m_engine; }

    // Blocks until every request sent so far has finished.
    void waitForDone();

private:
    // The source whose previews were drawn last, opened for its structure
    // and for drawing.
    struct PreviewSource {
        QUuid id;
        std::unique_ptr<PdfSourceDocument> structure;
        std::unique_ptr<PdfPageDocument> pages;
    };
    PDFWorkbenchOutcome<PreviewSource*> previewSource(const PDFWorkbenchSource& source);

    const PdfDocumentEngine& m_engine;
    PdfPageRenderer& m_renderer;
    std::mutex m_previewMutex;
    std::unique_ptr<PreviewSource> m_preview;
    SerialWorker m_worker;
};

} // namespace pierlane
