/*
 * Takes a selection of files through inspection, planning and a run, holding the state and
 * emitting a signal for each change. chooseFiles() and run() each draw a new generation, store a
 * cancellation in m_task and hand the long work to m_work. Its answers come back through
 * onMainThread() to inspected(), receive() and ran(), which drop an answer of another generation.
 * Between the two stands plan(), which fills m_reviewedPlan and moves to the review phase that
 * canRun() demands. inspected() and ran() leave the busy phases and release m_task, so each piece
 * of work has to end in one of them.
 */
#include "tools/workflows/WendoTaskModel.h"

#include "foundation/TaskCancellation.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace pierlane {

namespace {

// Runs `apply` on the main thread later, after everything posted before it.
// Posted to the application object rather than to the model, so that a
// worker never touches a model the main thread may be destroying; the
// model's own pointer is checked once there.
void onMainThread(std::function<void()> apply)
{
    // Queued even when the caller is already on the main thread, so `apply` never runs inside this
    // call. Without an application object, `apply` is dropped.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(apply), Qt::QueuedConnection);
}

// 1 gives "Saved 1 new file.", while 0 and 2 both take the "s".
QString savedCount(qsizetype count)
{
    return QStringLiteral("Saved %1 new file%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

WendoTaskModel::Work WendoTaskModel::workOver(const ImageCodecs& codecs, const PdfDocumentEngine& engine,
                                              WendoTaskExecutor::Services services)
{
    Work work;
    // Copied before `services` is moved into the run closure below; after that move there would be
    // nothing dependable left to copy.
    work.capabilities = services.capabilities;
    // The closures hold bare addresses and own neither object, so both must outlive every task
    // started from them, including tasks that outlast the model.
    const ImageCodecs* codecsPointer = &codecs;
    const PdfDocumentEngine* enginePointer = &engine;
    work.inspect = [codecsPointer, enginePointer](const QList<QUrl>& urls,
                                                  std::shared_ptr<TaskCancellation> cancellation,
                                                  Work::Inspected done) {
        QThreadPool::globalInstance()->start(
            [codecsPointer, enginePointer, urls, cancellation = std::move(cancellation), done = std::move(done)] {
                // Built inside the task because an inspector cannot be copied into it.
                // inspectNow() does its work on this pool thread, and the closure's share of the
                // cancellation keeps the raw pointer valid for the whole call.
                const WendoTaskFiles inspector(*codecsPointer, *enginePointer);
                done(inspector.inspectNow(urls, cancellation.get()));
            });
    };
    work.run = [codecsPointer, enginePointer, services = std::move(services)](
                   const WendoTaskPlan& plan, const QUrl& folder, WendoTaskExecutor::EventHandler event,
                   std::shared_ptr<TaskCancellation> cancellation, Work::Ran done) {
        // `plan` and `folder` arrive as references that may end with this call, so the task takes
        // copies. `services` is copied too, not moved, because the outer closure needs it again
        // for the next run.
        QThreadPool::globalInstance()->start([codecsPointer, enginePointer, services, plan, folder,
                                              event = std::move(event), cancellation = std::move(cancellation),
                                              done = std::move(done)] {
            WendoTaskFiles inspector(*codecsPointer, *enginePointer);
            const WendoTaskExecutor executor(inspector, services);
            done(executor.run(plan, folder, event, cancellation));
        });
    };
    return work;
}

WendoTaskModel::WendoTaskModel(Work work, bool previewOnly, const QList<WendoTaskFile>& previewFiles,
                               QObject* parent)
    : QObject(parent)
    , m_work(std::move(work))
    , m_status(QStringLiteral("Choose files to see available workflows."))
    , m_previewOnly(previewOnly)
{
    // mid() returns the whole list when it is shorter than the maximum, so a preview with three
    // files keeps all three.
    if (m_previewOnly)
        m_files = previewFiles.mid(0, WendoTaskPolicy::maximumFiles);
}

WendoTaskModel::~WendoTaskModel() = default;

bool WendoTaskModel::isBusy() const
{
    return m_phase == WendoTaskPhase::checking || m_phase == WendoTaskPhase::running
        || m_phase == WendoTaskPhase::cancelling;
}

// A finished run leaves its plan in place but not the review phase, so running again takes another
// plan(). A preview can be planned up to review yet stops here.
bool WendoTaskModel::canRun() const
{
    return !isBusy() && m_phase == WendoTaskPhase::review && m_reviewedPlan && m_outputDirectory && !m_previewOnly;
}

// Worked out anew on each call from the present files and capabilities; nothing is cached, so the
// answer follows m_files without a signal of its own.
QList<WendoTaskRecipe> WendoTaskModel::recipes() const
{
    return WendoTaskPolicy::recipes(m_files, m_work.capabilities);
}

QList<FileConversionCapability> WendoTaskModel::capabilities() const
{
    // An empty std::function throws when called, hence the test; the failure sentences then get an
    // empty list.
    return m_work.capabilities ? m_work.capabilities() : QList<FileConversionCapability>();
}

void WendoTaskModel::setPanels(Panels panels)
{
    m_panels = std::move(panels);
}

void WendoTaskModel::chooseFiles()
{
    if (m_previewOnly || isBusy() || !m_panels.chooseFiles)
        return;
    // The panel may answer after the model is gone, so the callback holds a QPointer and tests it.
    // chooseFiles(urls) then checks for busy again, as work may have begun while the panel was
    // open.
    const QPointer<WendoTaskModel> self(this);
    m_panels.chooseFiles([self](const QList<QUrl>& urls) {
        if (self)
            self->chooseFiles(urls);
    });
}

void WendoTaskModel::chooseFiles(const QList<QUrl>& urls)
{
    if (m_previewOnly || isBusy())
        return;
    // From here the previous selection is given up: files, plan, results and error are emptied
    // before the new files are known, so a failed inspection leaves an empty list. The output
    // folder is kept for the next run. The phase goes first, so that listeners to the later
    // signals already find the model busy.
    m_generation = QUuid::createUuid();
    setPhase(WendoTaskPhase::checking);
    setFiles({});
    setReviewedPlan(std::nullopt);
    setResults({});
    setError(std::nullopt);
    setStatus(QStringLiteral("Checking selected files…"));

    const QUuid generation = m_generation;
    m_task = std::make_shared<TaskCancellation>();
    // With no inspect function the failure is delivered within this same call, through
    // inspected(), so the phase still returns to selection and m_task is released.
    if (!m_work.inspect) {
        inspected(generation, WendoTaskError::selection);
        return;
    }
    const QPointer<WendoTaskModel> self(this);
    m_work.inspect(urls, m_task, [self, generation](const WendoTaskFiles::Inspection& inspection) {
        onMainThread([self, generation, inspection] {
            if (self)
                self->inspected(generation, inspection);
        });
    });
}

void WendoTaskModel::inspected(const QUuid& generation, const WendoTaskFiles::Inspection& inspection)
{
    if (generation != m_generation)
        return;
    // A cancellation wins over a result that arrived after it.
    const bool cancelled = m_task && m_task->isCancelled();
    const auto* files = std::get_if<QList<WendoTaskFile>>(&inspection);
    if (files && !cancelled) {
        // Files first: recipes() below reads m_files to decide which of the two sentences applies.
        setFiles(*files);
        setPhase(WendoTaskPhase::selection);
        setStatus(recipes().isEmpty()
                      ? QStringLiteral("No batch recipe matches this selection. Choose files of one type.")
                      : QStringLiteral("Choose a workflow, then review its steps."));
        m_task.reset();
        return;
    }
    setPhase(WendoTaskPhase::selection);
    if (cancelled || std::holds_alternative<WendoTaskCancelled>(inspection)) {
        setError(std::nullopt);
        setStatus(QStringLiteral("File selection cancelled."));
    } else {
        setError(failureMessage(inspection, capabilities()));
        setStatus(QStringLiteral("Choose another selection."));
    }
    m_task.reset();
}

// On a refusal only the error changes; phase, status and any earlier plan stay as they were. On
// success the results of a former run are cleared from view.
void WendoTaskModel::plan(WendoTaskRecipe recipe)
{
    if (isBusy())
        return;
    WendoTaskOutcome<WendoTaskPlan> made = WendoTaskPolicy::plan(recipe, m_files, m_work.capabilities);
    auto* plan = std::get_if<WendoTaskPlan>(&made);
    if (!plan) {
        setError(failureMessage(made, capabilities()));
        return;
    }
    setReviewedPlan(std::move(*plan));
    setPhase(WendoTaskPhase::review);
    setResults({});
    setError(std::nullopt);
    setStatus(QStringLiteral("Review the steps and choose where to save the new files."));
}

void WendoTaskModel::chooseOutputFolder()
{
    if (m_previewOnly || isBusy() || !m_panels.chooseFolder)
        return;
    const QPointer<WendoTaskModel> self(this);
    m_panels.chooseFolder([self](const QUrl& folder) {
        if (self)
            self->takeOutputFolder(folder);
    });
}

// Touches neither phase nor plan, so the folder may be chosen before or after the review. Choosing
// the same folder again emits nothing but still clears the error.
void WendoTaskModel::takeOutputFolder(const QUrl& folder)
{
    if (isBusy() || !folder.isLocalFile())
        return;
    if (m_outputDirectory != folder) {
        m_outputDirectory = folder;
        emit outputDirectoryChanged();
    }
    setError(std::nullopt);
}

void WendoTaskModel::moveFile(const QUrl& url, qsizetype offset)
{
    if (isBusy())
        return;
    qsizetype from = -1;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (m_files[i].url == url) {
            from = i;
            break;
        }
    }
    if (from < 0)
        return;
    // A swap, not a shift: in A, B, C, moving A by 2 gives C, B, A. Moving C by 1 gives index 3 of
    // 3 and is ignored.
    const qsizetype to = from + offset;
    if (to < 0 || to >= m_files.size())
        return;
    QList<WendoTaskFile> reordered = m_files;
    reordered.swapItemsAt(from, to);
    setFiles(std::move(reordered));
    // The plan carries its own copy of the files in the old order, so it must go, and the phase
    // returns to selection, which makes canRun() false until plan() is called again.
    setReviewedPlan(std::nullopt);
    setResults({});
    setPhase(WendoTaskPhase::selection);
    setStatus(QStringLiteral("File order changed. Choose a workflow to review it again."));
}

void WendoTaskModel::run()
{
    if (!canRun())
        return;
    const WendoTaskPlan plan = *m_reviewedPlan;
    const QUrl folder = *m_outputDirectory;
    m_generation = QUuid::createUuid();
    setPhase(WendoTaskPhase::running);
    setResults({});
    setError(std::nullopt);
    setStatus(QStringLiteral("Preparing files…"));

    const QUuid generation = m_generation;
    m_task = std::make_shared<TaskCancellation>();
    if (!m_work.run) {
        ran(generation, WendoTaskError::invalidPlan);
        return;
    }
    const QPointer<WendoTaskModel> self(this);
    WendoTaskExecutor::EventHandler event = [self, generation](const WendoTaskExecutionEvent& event) {
        onMainThread([self, generation, event] {
            if (self)
                self->receive(event, generation);
        });
    };
    m_work.run(plan, folder, std::move(event), m_task, [self, generation](const WendoTaskExecutor::Done& done) {
        onMainThread([self, generation, done] {
            if (self)
                self->ran(generation, done);
        });
    });
}

void WendoTaskModel::receive(const WendoTaskExecutionEvent& event, const QUuid& generation)
{
    if (generation != m_generation)
        return;
    switch (event.kind) {
    case WendoTaskExecutionEvent::Kind::output: {
        // Appending to a copy lets setResults() see a difference and emit; appending to m_results
        // directly would leave the window unaware.
        QList<WendoTaskResult> results = m_results;
        results.append(event.output);
        setResults(std::move(results));
        break;
    }
    case WendoTaskExecutionEvent::Kind::status:
        // The stopping notice stays until the run ends.
        if (m_phase != WendoTaskPhase::cancelling)
            setStatus(event.status);
        break;
    }
}

// Outcomes are tested in order: success, then cancellation, then failure, so an error that arrives
// after a cancel is shown as a cancellation. Output events were queued before this call, so
// m_results is complete when counted. The phase changes last, when status and error already hold
// their final text.
void WendoTaskModel::ran(const QUuid& generation, const WendoTaskExecutor::Done& done)
{
    if (generation != m_generation)
        return;
    if (std::holds_alternative<std::monostate>(done)) {
        // Also after a cancellation that came too late to stop anything.
        setStatus(savedCount(m_results.size()));
    } else if ((m_task && m_task->isCancelled()) || std::holds_alternative<WendoTaskCancelled>(done)) {
        setError(std::nullopt);
        setStatus(QStringLiteral("Cancelled. Any files already saved are listed below."));
    } else {
        setError(failureMessage(done, capabilities()));
        setStatus(QStringLiteral("Stopped. Any completed files are listed below."));
    }
    setPhase(WendoTaskPhase::finished);
    m_task.reset();
}

// Only asks the work to stop; m_task stays until inspected() or ran() takes the end. While
// checking, the phase is left alone and inspected() reports the cancellation. While running, the
// cancelling phase keeps the model busy, and files saved meanwhile are still added by receive().
void WendoTaskModel::cancel()
{
    if (m_panels.cancel)
        m_panels.cancel();
    if (!m_task)
        return;
    m_task->cancel();
    if (m_phase == WendoTaskPhase::running) {
        setPhase(WendoTaskPhase::cancelling);
        setStatus(QStringLiteral("Stopping after the current native operation…"));
    }
}

// Like the setters below, returns without a signal when the value is unchanged, and otherwise
// stores before emitting, so a slot that reads the getter gets the new value.
void WendoTaskModel::setPhase(WendoTaskPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void WendoTaskModel::setFiles(QList<WendoTaskFile> files)
{
    if (m_files == files)
        return;
    m_files = std::move(files);
    emit filesChanged();
}

void WendoTaskModel::setReviewedPlan(std::optional<WendoTaskPlan> plan)
{
    if (m_reviewedPlan == plan)
        return;
    m_reviewedPlan = std::move(plan);
    emit reviewedPlanChanged();
}

void WendoTaskModel::setResults(QList<WendoTaskResult> results)
{
    if (m_results == results)
        return;
    m_results = std::move(results);
    emit resultsChanged();
}

void WendoTaskModel::setStatus(const QString& status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void WendoTaskModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

} // namespace pierlane
