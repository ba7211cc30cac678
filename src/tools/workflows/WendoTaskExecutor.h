#pragma once

// Runs a reviewed workflow plan into an output folder. It first proves that
// nothing changed since the review (the plan derived again, the folder, the
// inputs inspected again), then carries out the steps in order: images
// through the converter, PDFs combined by the workbench's exporter,
// presentations through the presentation exporter. Every file it wrote is
// read back and checked before it is reported; a file that fails the check
// is removed again when it is still the very file (device and inode) this
// run published, so no unchecked output stays under a normal name. Nothing
// is ever replaced; the first failure or a cancellation ends the run.
//
// run() blocks on the calling thread (never the main thread) and calls the
// event handler there, one event at a time and in order.

#include "tools/workflows/WendoTaskFiles.h"
#include "tools/workflows/WendoTaskPolicy.h"
#include "tools/workflows/WendoTaskValues.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace pierlane {

class FileConversionService;
class PdfDocumentEngine;
class PdfPageRenderer;
class PresentationPDFConverter;
class TaskCancellation;

// One line of progress, or one file written that passed the check.
struct WendoTaskExecutionEvent {
    enum class Kind { status, output };
    Kind kind = Kind::status;
    QString status;
    WendoTaskResult output;

    static WendoTaskExecutionEvent statusLine(QString text) { return {Kind::status, std::move(text), {}}; }
    static WendoTaskExecutionEvent savedOutput(WendoTaskResult result) { return {Kind::output, {}, std::move(result)}; }

    friend bool operator==(const WendoTaskExecutionEvent&, const WendoTaskExecutionEvent&) = default;
};

namespace WendoTaskExecution {
// The converter limits every image request carries: those of the converter
// window.
FileConversionLimits imageLimits();
// What a combine step's export may hold.
PDFWorkbenchLimits combineLimits();
inline constexpr int highestCombinedNumber = 1'000;
inline constexpr int presentationStemCharacters = 100;

// "Combined.pdf" in `folder`, else the first of "Combined (2).pdf" ...
// "Combined (1000).pdf" that nothing (not even a dangling link) holds; the
// last one when every name is taken, so that the exporter refuses it.
QString combinedPath(const QString& folder);
// Where a presentation's PDF is suggested: its name without the
// extension, cut to its first 100 characters, then "-converted.pdf".
QString presentationDestination(const QString& folder, const QUrl& source);

// Which file a name held when it was looked at.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The regular file named `path` (a link is not followed); nothing for
// anything else.
std::optional<FileIdentity> identify(const QString& path);
// Removes the name `path` when it still names the regular file `identity`;
// a name that now holds another file, a link or nothing stays as it is.
// Whether the name was removed.
bool removeIfSame(const QString& path, const FileIdentity& identity);
} // namespace WendoTaskExecution

class WendoTaskExecutor {
public:
    using Done = WendoTaskOutcome<std::monostate>;
    // Called on the run's thread; the run goes on when it returns.
    using EventHandler = std::function<void(const WendoTaskExecutionEvent&)>;
    // One image converted as `request` asks; the converter's own outcome.
    using ImageConversion = std::function<FileConversionOutcome<FileConversionResult>(
        const FileConversionRequest& request, const std::shared_ptr<TaskCancellation>& cancellation)>;
    // The URL a presentation export actually wrote (the suggestion or a
    // numbered sibling of it), or the exporter's failure.
    using PresentationExported = std::variant<QUrl, PresentationFailure>;
    // One presentation exported to a PDF suggested at `destination`.
    // Cancelling `cancellation` stops the export and its helper process.
    using PresentationExport = std::function<PresentationExported(
        const QUrl& source, const QUrl& destination, const std::shared_ptr<TaskCancellation>& cancellation)>;

    struct Services {
        ImageConversion convertImage;
        // Open and build the PDFs a combine step reads and writes.
        const PdfDocumentEngine* pdfEngine = nullptr;
        PdfPageRenderer* pdfRenderer = nullptr;
        PresentationExport exportPresentation;
        // What this machine's converter can write, for deriving the plan.
        WendoTaskPolicy::Capabilities capabilities;
    };

    // The process-wide converter's queue, waited for.
    static ImageConversion conversionThrough(FileConversionService& service);
    // The process-wide presentation export service, waited for: each export
    // is handed to the service on its own thread (the main thread), so it
    // joins the one queue of the Presentations to PDF window's exports and
    // never runs beside another on the same office profile. Cancelling the
    // run stops the export at once and ends the wait, also for an export
    // still queued behind the window's; the service, holding the token,
    // ends its process group and removes its work folder. The run must not
    // hold up the main thread's event loop meanwhile (start(), not run() on
    // the main thread). An export the service drops unanswered as it closes
    // ends as a failure of the system.
    static PresentationExport presentationsThrough(PresentationPDFConverter& service);

    // `files` inspects the inputs again and checks the outputs; it outlives
    // the executor.
    WendoTaskExecutor(WendoTaskFiles& files, Services services);

    // The run, in order: the plan derived again and compared with
    // `plan`, the folder checked, the inputs inspected again and compared,
    // then each step. Ends at the first failure or at the cancellation.
    Done run(const WendoTaskPlan& plan, const QUrl& folder, const EventHandler& event,
             const std::shared_ptr<TaskCancellation>& cancellation = nullptr) const;
    // run() on the shared background pool; the inspector and the services
    // must outlive it. `event` is called on the pool's thread.
    QFuture<Done> start(WendoTaskPlan plan, QUrl folder, EventHandler event,
                        std::shared_ptr<TaskCancellation> cancellation = nullptr) const;

private:
    using Written = WendoTaskOutcome<QList<QUrl>>;
    // For each input in order: the cancellation asked, the status line
    // `statusText(i, n)` sent (i from 1), the file written and reported.
    Written eachInput(const QList<QUrl>& inputs, FileConversionFormat format,
                      const std::function<QString(qsizetype, qsizetype)>& statusText,
                      const std::function<WendoTaskOutcome<QUrl>(const QUrl&)>& write, const EventHandler& event,
                      const TaskCancellation* cancellation) const;
    Written convertImages(const WendoTaskStep& step, FileConversionFormat format, const QList<QUrl>& inputs,
                          const QUrl& folder, const EventHandler& event,
                          const std::shared_ptr<TaskCancellation>& cancellation) const;
    Written combine(const QList<QUrl>& inputs, const QUrl& folder, const EventHandler& event,
                    const std::shared_ptr<TaskCancellation>& cancellation) const;
    Written exportPresentations(const QList<QUrl>& inputs, const QUrl& folder, const EventHandler& event,
                                const std::shared_ptr<TaskCancellation>& cancellation) const;
    // Checks the file just written at `url` to its end and reports it, or
    // removes it when it fails the check.
    Done report(const QUrl& url, FileConversionFormat format, const EventHandler& event) const;

    WendoTaskFiles& m_files;
    Services m_services;
};

} // namespace pierlane
