/*
 * Carries out a plan one step after another on the thread that calls run(): each step works on the
 * selected files or on what the step before it wrote, and answers with the URLs it wrote or with a
 * stop. stopOf turns the first stop into the answer of the whole run, so no later step begins. A
 * written file goes through report() before a further step may read it. Presentation exports bring
 * in a second thread: the run's thread sleeps on a shared answer until the service's side fills it
 * or the cancellation wakes it.
 */
#include "tools/workflows/WendoTaskExecutor.h"

#include "dock/model/conversion/FileConversionService.h"
#include "dock/model/presentation/PresentationPDFService.h"
#include "foundation/TaskCancellation.h"
#include "tools/pdf/PDFWorkbenchIO.h"
#include "tools/pdf/PDFWorkbenchService.h"
#include "widgets/utility/UtilityText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace WendoTaskExecution {

FileConversionLimits imageLimits()
{
    // The converter window's own set.
    return FileConversionLimits{};
}

PDFWorkbenchLimits combineLimits()
{
    // The workbench's own set.
    return PDFWorkbenchLimits{};
}

namespace {

// lstat looks at the name itself, where stat would follow a link and find nothing behind a
// dangling one. Every failure of lstat reads as a free name, not just a missing file.
bool nameIsTaken(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

QString combinedPath(const QString& folder)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(QStringLiteral("Combined.pdf"));
    // Each round tests the candidate of the round before. With Combined.pdf and Combined (2).pdf
    // present, n = 2 and n = 3 both find a taken name, and at n = 4 the loop ends with Combined
    // (3).pdf. The name with 1000 is made in the last round and returned untested.
    for (int n = 2; n <= highestCombinedNumber && nameIsTaken(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("Combined (%1).pdf").arg(n));
    return candidate;
}

QString presentationDestination(const QString& folder, const QUrl& source)
{
    // Just the last extension goes: "Q3.final.pptx" gives the stem "Q3.final" and the name
    // "Q3.final-converted.pdf". Sources of the same name from different folders get the same
    // suggestion, so the exporter's answer has to be used for the real name.
    const QString stem = QFileInfo(source.fileName()).completeBaseName();
    return QDir(folder).filePath(utilityText::firstCharacters(stem, presentationStemCharacters) +
                                 QStringLiteral("-converted.pdf"));
}

std::optional<FileIdentity> identify(const QString& path)
{
    // Device and inode stay with the file while a path can pass to another one, which is what lets
    // removeIfSame() tell the two apart. A failing lstat also gives nothing, and report() then
    // removes nothing.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

bool removeIfSame(const QString& path, const FileIdentity& identity)
{
    const QFileInfo info(path);
    // The name is looked at and removed within one opened folder, so a
    // folder swapped along the path in between cannot redirect the removal.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened leaves the name in place.
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(info.fileName());
    struct stat status {};
    bool removed = false;
    // With AT_SYMLINK_NOFOLLOW a link is described itself, as by the lstat in identify(), so the
    // two identities can be compared and a link put under the name fails the regular file test.
    // Both device and inode must match, as inode numbers repeat across file systems.
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        status.st_dev == identity.device && status.st_ino == identity.inode)
        removed = ::unlinkat(folder, name.constData(), 0) == 0;
    ::close(folder);
    return removed;
}

} // namespace WendoTaskExecution

namespace {

// stat follows links here, so a link to a folder will do as the output folder. Creating a file
// needs write and search permission on the folder together. The answer describes this moment only;
// a later write can still fail.
bool isWritableFolder(const QString& path)
{
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(native.constData(), W_OK | X_OK) == 0;
}

// An empty answer means that the step converts no images; run() then tells combining and exporting
// apart.
std::optional<FileConversionFormat> formatOf(WendoTaskStep::Operation operation)
{
    switch (operation) {
    case WendoTaskStep::Operation::convertPNG:
        return FileConversionFormat::png;
    case WendoTaskStep::Operation::convertJPEG:
        return FileConversionFormat::jpeg;
    case WendoTaskStep::Operation::convertPDF:
        return FileConversionFormat::pdf;
    default:
        return std::nullopt;
    }
}

} // namespace

// Makes a blocking call of the converter's future: result() holds the run's thread until the
// conversion has ended. The service is captured by reference and has to outlive the returned
// function.
WendoTaskExecutor::ImageConversion WendoTaskExecutor::conversionThrough(FileConversionService& service)
{
    return [&service](const FileConversionRequest& request, const std::shared_ptr<TaskCancellation>& cancellation) {
        QFuture<FileConversionService::Outcome> outcome = service.convert(request, {}, cancellation);
        return outcome.result();
    };
}

namespace {

// One presentation export's answer, given on the main thread and waited for
// on the run's thread.
class PresentationAnswer {
public:
    void give(PresentationConversion outcome)
    {
        const std::lock_guard lock(m_mutex);
        // The first answer stays. The destructor of PresentationReply gives a failure every time,
        // also after a real answer, and without this test it could overwrite a successful export
        // that the waiting thread has not picked up yet.
        if (!m_outcome)
            m_outcome = std::move(outcome);
        m_changed.notify_all();
    }

    // The outcome, or nothing when `cancellation` came first.
    std::optional<PresentationConversion> wait(TaskCancellation& cancellation)
    {
        // Registered before the lock is taken: a token already cancelled
        // runs the handler at once, on this thread.
        const TaskCancellation::Registration wake = cancellation.onCancel([this] {
            const std::lock_guard lock(m_mutex);
            // Set under the mutex, so the change cannot fall between the waiter's test of its
            // condition and its going to sleep, where the notification would be lost.
            m_cancelled = true;
            m_changed.notify_all();
        });
        std::unique_lock lock(m_mutex);
        // The condition is tested before the first sleep, so an answer or a cancellation that came
        // earlier is noticed, and it is tested again after a wake-up without cause.
        m_changed.wait(lock, [this] { return m_outcome || m_cancelled; });
        // An outcome wins over a cancellation when both are there, so a PDF already published is
        // still handed on to be checked. The lock is declared after the registration and so
        // released before it goes, which lets a handler blocked on the mutex proceed.
        return m_outcome;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<PresentationConversion> m_outcome;
    bool m_cancelled = false;
};

// Held by everything that may still answer an export. When the last holder
// goes without an answer (the export dropped from the service's queue as it
// closed, its answer thrown away with the main thread's pending events), the
// wait ends with a failure instead of lasting for ever.
struct PresentationReply {
    explicit PresentationReply(std::shared_ptr<PresentationAnswer> a) : answer(std::move(a)) {}
    // A copy would give the failure when it was destroyed, while the other holder could still
    // bring the real answer. Holders share one object through a shared_ptr instead.
    PresentationReply(const PresentationReply&) = delete;
    PresentationReply& operator=(const PresentationReply&) = delete;
    ~PresentationReply() { answer->give(PresentationOtherFailure{}); }
    std::shared_ptr<PresentationAnswer> answer;
};

} // namespace

WendoTaskExecutor::PresentationExport WendoTaskExecutor::presentationsThrough(PresentationPDFConverter& service)
{
    return [&service](const QUrl& source, const QUrl& destination,
                      const std::shared_ptr<TaskCancellation>& cancellation) -> PresentationExported {
        // The service's own thread: the service itself when it is an object
        // (a request still pending when it goes is dropped with it), else
        // the main thread, where converters live.
        QObject* home = dynamic_cast<QObject*>(&service);
        if (!home)
            home = QCoreApplication::instance();
        if (!home)
            return PresentationOtherFailure{};
        // wait() registers on a token in any case, so a caller without one gets a fresh token that
        // nobody cancels.
        auto token = cancellation ? cancellation : std::make_shared<TaskCancellation>();
        auto answer = std::make_shared<PresentationAnswer>();
        {
            // This scope drops the run's own hold on the reply before the wait begins. Kept alive
            // here, the reply would have a holder for as long as this thread waits, and a dropped
            // export could never end the wait through the destructor.
            auto reply = std::make_shared<PresentationReply>(answer);
            // The URLs, the token and the reply are copied into the call, as a cancelled wait
            // returns while the request may still be pending. The answer then outlives this stack
            // frame, and a late outcome goes into an object that nobody reads any more.
            QMetaObject::invokeMethod(
                home,
                [&service, source, destination, token, reply] {
                    service.convert(source, destination, token, [reply](PresentationConversion outcome) {
                        reply->answer->give(std::move(outcome));
                    });
                },
                Qt::QueuedConnection);
        }
        const std::optional<PresentationConversion> outcome = answer->wait(*token);
        // Cancelled while it ran or waited its turn: the service holds the
        // token and stops the export (its process group, its work folder) on
        // its own thread.
        if (!outcome)
            return PresentationPDFError::cancelled;
        // The service answers with a plain path, which becomes a file URL here; a failure is
        // passed on unchanged.
        if (const auto* path = std::get_if<QString>(&*outcome))
            return QUrl::fromLocalFile(*path);
        return std::get<PresentationFailure>(*outcome);
    };
}

WendoTaskExecutor::WendoTaskExecutor(WendoTaskFiles& files, Services services)
    : m_files(files), m_services(std::move(services))
{
}

QFuture<WendoTaskExecutor::Done> WendoTaskExecutor::start(WendoTaskPlan plan, QUrl folder, EventHandler event,
                                                         std::shared_ptr<TaskCancellation> cancellation) const
{
    auto promise = std::make_shared<QPromise<Done>>();
    QFuture<Done> future = promise->future();
    // Marked as started before the task is queued, so the future counts as running even while the
    // run waits for a free pool thread.
    promise->start();
    // The task takes a copy of the executor, so the one start() was called on may be destroyed
    // before the run ends. The copy still refers to the same inspector.
    QThreadPool::globalInstance()->start([executor = *this, promise, plan = std::move(plan), folder = std::move(folder),
                                          event = std::move(event), cancellation = std::move(cancellation)] {
        // A failure or a cancellation arrives as the result too: the future itself finishes
        // normally and holds one Done in each of these cases.
        promise->addResult(executor.run(plan, folder, event, cancellation));
        promise->finish();
    });
    return future;
}

WendoTaskExecutor::Done WendoTaskExecutor::run(const WendoTaskPlan& plan, const QUrl& folder,
                                               const EventHandler& event,
                                               const std::shared_ptr<TaskCancellation>& cancellation) const
{
    // The steps are derived afresh from the plan's own recipe and files with the capabilities
    // given to this executor. Steps that were changed, or that these capabilities no longer allow,
    // show up as a stop or as a difference below.
    WendoTaskOutcome<WendoTaskPlan> derived =
        WendoTaskPolicy::plan(plan.recipe, plan.files, m_services.capabilities);
    if (auto stop = stopOf<std::monostate>(derived))
        return *stop;
    if (std::get<WendoTaskPlan>(derived) != plan)
        return WendoTaskError::invalidPlan;

    // The URL test comes first, since localPath() drops the host: a folder on another host would
    // otherwise be taken for the local folder with the same path.
    if (!WendoTaskFiles::isLocalFileURL(folder) || !isWritableFolder(WendoTaskFiles::localPath(folder)))
        return WendoTaskError::destination;
    // The folder as a plain local file URL, whatever host spelling it came with.
    const QUrl output = QUrl::fromLocalFile(WendoTaskFiles::localPath(folder));

    QList<QUrl> selected;
    for (const WendoTaskFile& file : plan.files)
        selected.append(file.url);
    // This blocks until the inspector's single worker reaches the selection, behind inspections
    // queued earlier.
    WendoTaskFiles::Inspection inspected = m_files.inspect(selected, cancellation).result();
    if (auto stop = stopOf<std::monostate>(inspected))
        return *stop;
    // The lists are compared position by position, which works because an inspection answers in
    // the order of the URLs it was given.
    if (std::get<QList<WendoTaskFile>>(inspected) != plan.files)
        return WendoTaskError::changedFile;

    // The output of the step before, in the order of its inputs. It is empty at first, so a first
    // step that asks for earlier output is refused as an invalid plan.
    QList<QUrl> prior;
    for (const WendoTaskStep& step : plan.steps) {
        if (wasCancelled(cancellation.get()))
            return WendoTaskCancelled{};
        const QList<QUrl> inputs = step.input == WendoTaskStep::Input::selectedURLs ? selected : prior;
        // The file limit holds for earlier output as well as for the selection.
        if (inputs.isEmpty() || inputs.size() > WendoTaskLimits::files)
            return WendoTaskError::invalidPlan;
        event(WendoTaskExecutionEvent::statusLine(step.title));
        // A lambda called on the spot lets each branch return its own result into one variable.
        Written written = [&]() -> Written {
            if (auto format = formatOf(step.operation))
                return convertImages(step, *format, inputs, output, event, cancellation);
            if (step.operation == WendoTaskStep::Operation::combinePDF)
                return combine(inputs, output, event, cancellation);
            // Whatever is neither an image format nor a combine step is taken for a presentation
            // export, so a new operation needs its own branch above this one.
            return exportPresentations(inputs, output, event, cancellation);
        }();
        // Files that were already reported stay in the folder when a later step stops the run.
        if (auto stop = stopOf<std::monostate>(written))
            return *stop;
        // Replaced and not added to, so a step sees the output of its direct predecessor alone.
        // Three images converted to PDF leave three URLs here, and a combine step reading them
        // joins them in that order.
        prior = std::get<QList<QUrl>>(std::move(written));
    }
    return std::monostate{};
}

WendoTaskExecutor::Written WendoTaskExecutor::eachInput(const QList<QUrl>& inputs, FileConversionFormat format,
                                                        const std::function<QString(qsizetype, qsizetype)>& statusText,
                                                        const std::function<WendoTaskOutcome<QUrl>(const QUrl&)>& write,
                                                        const EventHandler& event,
                                                        const TaskCancellation* cancellation) const
{
    QList<QUrl> written;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // Asked before each file, so a cancelled run starts no further one. Stopping within a file
        // is left to write().
        if (wasCancelled(cancellation))
            return WendoTaskCancelled{};
        event(WendoTaskExecutionEvent::statusLine(statusText(i + 1, inputs.size())));
        WendoTaskOutcome<QUrl> url = write(inputs[i]);
        if (auto stop = stopOf<QList<QUrl>>(url))
            return *stop;
        // The file is checked before it joins the list, so a URL handed to the next step has
        // passed. On a stop the list is dropped, but the files reported so far remain.
        if (auto stop = stopOf<QList<QUrl>>(report(std::get<QUrl>(url), format, event)))
            return *stop;
        written.append(std::get<QUrl>(url));
    }
    return written;
}

WendoTaskExecutor::Written WendoTaskExecutor::convertImages(const WendoTaskStep& step, FileConversionFormat format,
                                                            const QList<QUrl>& inputs, const QUrl& folder,
                                                            const EventHandler& event,
                                                            const std::shared_ptr<TaskCancellation>& cancellation) const
{
    const auto statusText = [&step](qsizetype i, qsizetype n) {
        // arg() works on the literal alone, so a percent sign in the step's title is left as it
        // is. The second of three files in a step titled "Convert" reads "Convert · 2 of 3".
        return step.title + QStringLiteral(" \u00B7 %1 of %2").arg(i).arg(n);
    };
    const auto convert = [&](const QUrl& input) -> WendoTaskOutcome<QUrl> {
        const FileConversionRequest request{input, format, FileConversionRequest::Destination::directory(folder),
                                            WendoTaskExecution::imageLimits()};
        WendoTaskOutcome<FileConversionResult> converted =
            workflowOutcome(m_services.convertImage(request, cancellation));
        if (auto stop = stopOf<QUrl>(converted))
            return *stop;
        // The request names a folder and no file, so the name is known only from the converter's
        // result.
        return std::get<FileConversionResult>(converted).output;
    };
    return eachInput(inputs, format, statusText, convert, event, cancellation.get());
}

WendoTaskExecutor::Written WendoTaskExecutor::combine(const QList<QUrl>& inputs, const QUrl& folder,
                                                      const EventHandler& event,
                                                      const std::shared_ptr<TaskCancellation>& cancellation) const
{
    const PDFWorkbenchLimits limits = WendoTaskExecution::combineLimits();
    // Refused by count before any input is read.
    if (inputs.isEmpty() || inputs.size() > limits.files)
        return PDFWorkbenchError::fileLimit;
    // A plan with a combine step needs both the engine and the renderer in the services, as both
    // pointers are followed here.
    const PdfDocumentEngine& engine = *m_services.pdfEngine;
    // The step's own exporter; the run is already off the main thread, so
    // the step is carried out here, on the run's thread, one file after
    // another.
    PDFWorkbenchService workbench(engine, *m_services.pdfRenderer);
    QList<PDFWorkbenchSource> sources;
    QList<PDFWorkbenchPage> pages;
    qint64 total = 0;
    for (const QUrl& input : inputs) {
        if (wasCancelled(cancellation.get()))
            return WendoTaskCancelled{};
        WendoTaskOutcome<QByteArray> read =
            workflowOutcome(PDFWorkbenchIO::read(input, limits.fileBytes, cancellation.get()));
        if (auto stop = stopOf<QList<QUrl>>(read))
            return *stop;
        QByteArray data = std::get<QByteArray>(std::move(read));
        // Compared with the room left, so no sum is formed before it is known to fit. With a limit
        // of 100 bytes and 80 read, a file of 25 is refused, since 25 is more than 20.
        if (data.size() > limits.totalBytes - total)
            return PDFWorkbenchError::byteLimit;
        total += data.size();
        // The engine is given the number of pages still free: with a limit of 100 and 90 pages
        // listed, a document may have 10. The count is tested again below before any page is
        // taken.
        WendoTaskOutcome<std::unique_ptr<PdfSourceDocument>> opened = workflowOutcome(
            PDFWorkbenchService::document(engine, data, std::max<qint64>(limits.pages - pages.size(), 0)));
        if (auto stop = stopOf<QList<QUrl>>(opened))
            return *stop;
        // A reference into opened, which keeps the document alive until this round of the loop
        // ends.
        const PdfSourceDocument& document = *std::get<std::unique_ptr<PdfSourceDocument>>(opened);
        if (document.pageCount() > limits.pages - pages.size())
            return PDFWorkbenchError::pageLimit;
        // Moved after its size was counted. The bytes of each input stay in memory until the
        // export is done, with totalBytes as the bound on their sum.
        const PDFWorkbenchSource source{QUuid::createUuid(), input, std::move(data)};
        for (qint64 j = 0; j < document.pageCount(); ++j) {
            if (wasCancelled(cancellation.get()))
                return WendoTaskCancelled{};
            const std::optional<PdfPageGeometry> page = document.page(j);
            if (!page)
                return PDFWorkbenchError::malformed;
            if (auto error = PDFWorkbenchService::validate(*page))
                return *error;
            // The source's id ties a page to its file, and j is its index there from 0. Inputs of
            // two and three pages give five entries with the indexes 0, 1, 0, 1, 2, which is the
            // page order passed to the export.
            pages.append(PDFWorkbenchPage{QUuid::createUuid(), source.id, input.fileName(), j,
                                          normalizedRotation(qint64(page->rotation))});
        }
        sources.append(source);
    }
    if (wasCancelled(cancellation.get()))
        return WendoTaskCancelled{};
    // The free name is looked for after the reading, right before the export, which leaves little
    // time for something else to take it.
    const QUrl destination = QUrl::fromLocalFile(WendoTaskExecution::combinedPath(folder.toLocalFile()));
    WendoTaskOutcome<QUrl> exported =
        workflowOutcome(workbench.exportNow(pages, sources, destination, limits, cancellation.get()));
    if (auto stop = stopOf<QList<QUrl>>(exported))
        return *stop;
    // The exporter's own answer is used from here on, not the suggested destination.
    const QUrl url = std::get<QUrl>(exported);
    if (auto stop = stopOf<QList<QUrl>>(report(url, FileConversionFormat::pdf, event)))
        return *stop;
    return QList<QUrl>{url};
}

WendoTaskExecutor::Written
WendoTaskExecutor::exportPresentations(const QList<QUrl>& inputs, const QUrl& folder, const EventHandler& event,
                                       const std::shared_ptr<TaskCancellation>& cancellation) const
{
    const auto statusText = [](qsizetype i, qsizetype n) {
        return QStringLiteral("Exporting presentation %1 of %2").arg(i).arg(n);
    };
    // Until the composition root hands one in, presentations cannot be exported.
    if (!m_services.exportPresentation)
        return PresentationPDFError::unavailable;
    const auto exportOne = [&](const QUrl& input) -> WendoTaskOutcome<QUrl> {
        const QUrl destination =
            QUrl::fromLocalFile(WendoTaskExecution::presentationDestination(folder.toLocalFile(), input));
        // A token of its own for this export, pulled when the run is given up.
        auto token = std::make_shared<TaskCancellation>();
        // Empty until a cancellation is there to tie to; a run without one exports with a token
        // that nothing pulls.
        TaskCancellation::Registration tie;
        if (cancellation)
            tie = cancellation->onCancel([token] { token->cancel(); });
        const PresentationExported exported = m_services.exportPresentation(input, destination, token);
        // The tie is undone once the export has returned, so a cancellation that comes later no
        // longer reaches the token of a finished export.
        tie = {};
        // A PDF the exporter published is checked and listed even when the
        // request came meanwhile; its refusal is the cancellation then.
        if (const auto* failure = std::get_if<PresentationFailure>(&exported)) {
            if (wasCancelled(cancellation.get()))
                return WendoTaskCancelled{};
            // The failure is a variant of its own; visiting it turns the reason it holds into an
            // alternative of the wider outcome.
            return std::visit([](const auto& reason) -> WendoTaskOutcome<QUrl> { return reason; }, *failure);
        }
        return std::get<QUrl>(exported);
    };
    return eachInput(inputs, FileConversionFormat::pdf, statusText, exportOne, event, cancellation.get());
}

WendoTaskExecutor::Done WendoTaskExecutor::report(const QUrl& url, FileConversionFormat format,
                                                  const EventHandler& event) const
{
    // Which file the writer just left under that name, so that a failed
    // check removes that file and never one put there since.
    const QString path = url.toLocalFile();
    // Taken before the check reads the file, so it describes what lay there when the writer
    // returned.
    const std::optional<WendoTaskExecution::FileIdentity> published = WendoTaskExecution::identify(path);
    // Not given up halfway: a file that was published is either checked and
    // listed or removed, never left unchecked under its name.
    Done checked = m_files.validateOutput(url, format);
    // Any failure counts, also a file that could not be read back. The answer is the check's own,
    // whether or not the removal succeeded.
    if (!std::holds_alternative<std::monostate>(checked)) {
        if (published)
            WendoTaskExecution::removeIfSame(path, *published);
        return checked;
    }
    // Sent before report() returns, so the handler has heard of this file before the next one is
    // begun.
    event(WendoTaskExecutionEvent::savedOutput(WendoTaskResult{url, title(format)}));
    return std::monostate{};
}

} // namespace pierlane
