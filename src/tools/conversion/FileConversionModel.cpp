/*
 * Drives one conversion at a time through a chain of busy states: choosing a source, choosing a
 * destination, converting. Each panel and each run gets a fresh UUID, and an answer whose UUID no
 * longer matches is dropped. convert hands the request to the service; stages come back from the
 * worker through the relay to applyStage, and the outcome arrives through a future watcher at
 * finish, which returns the model to idle. The setters emit only on a real change, so callers may
 * set a value without comparing first.
 */
#include "tools/conversion/FileConversionModel.h"

#include "foundation/TaskCancellation.h"
#include "platform/FileReveal.h"
#include "tools/conversion/FileConversionPanels.h"
#include "tools/conversion/FileConversionService.h"
#include "tools/conversion/ImageCodecs.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>

#include <utility>

namespace pierlane {

namespace {

const QString idleMessage = QStringLiteral("Choose or drop one image or single-page PDF.");

} // namespace

// Carries progress from the service's worker to the model: the worker may
// call after the model is gone, so the model clears the pointer under the
// lock before it dies and a step is posted only while it lives.
struct FileConversionModel::Relay {
    // Guards the pointer below, which the worker reads and the model's destructor clears.
    QMutex mutex;
    FileConversionModel* model = nullptr;
};

FileConversionModel::FileConversionModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_message(idleMessage)
    , m_relay(std::make_shared<Relay>())
{
    m_relay->model = this;
}

FileConversionModel::~FileConversionModel()
{
    {
        // Waits for a progress call that is just posting a step; later calls find null and post
        // nothing. The block releases the lock before the rest of the teardown.
        QMutexLocker lock(&m_relay->mutex);
        m_relay->model = nullptr;
    }
    if (m_task)
        m_task->cancel();
    if ((m_isLoading || m_isChoosingDestination) && m_services.panels) {
        // Cleared before the cancel, so an answer given from inside it no longer matches and
        // cannot change a model that is being destroyed.
        m_panel = QUuid();
        m_services.panels->cancel();
    }
}

// Without codecs the list is built from empty read and write sets, and sources and destinations
// filter that same list.
QList<FileConversionCapability> FileConversionModel::capabilities() const
{
    if (m_services.codecs)
        return FileConversionCapability::current(*m_services.codecs);
    return FileConversionCapability::supported({}, {});
}

QList<FileConversionFormat> FileConversionModel::sources() const
{
    QList<FileConversionFormat> formats;
    for (const FileConversionCapability& capability : capabilities())
        if (capability.canRead)
            formats.append(capability.format);
    return formats;
}

QList<FileConversionFormat> FileConversionModel::destinations() const
{
    QList<FileConversionFormat> formats;
    for (const FileConversionCapability& capability : capabilities())
        if (capability.canWrite)
            formats.append(capability.format);
    return formats;
}

// Allowed while busy: a running conversion keeps the format that was copied into its request.
void FileConversionModel::setFormat(FileConversionFormat format)
{
    if (m_format == format)
        return;
    m_format = format;
    emit formatChanged();
}

void FileConversionModel::setSource(std::optional<QUrl> source)
{
    if (m_source == source)
        return;
    m_source = std::move(source);
    emit sourceChanged();
}

void FileConversionModel::setOutput(std::optional<QUrl> output)
{
    if (m_output == output)
        return;
    m_output = std::move(output);
    emit outputChanged();
}

void FileConversionModel::setMessage(const QString& message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void FileConversionModel::setStage(std::optional<FileConversionStage> stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    emit stageChanged();
}

void FileConversionModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

// The three busy flags share busyChanged because isBusy is derived from all of them.
void FileConversionModel::setLoading(bool on)
{
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    emit busyChanged();
}

void FileConversionModel::setConverting(bool on)
{
    if (m_isConverting == on)
        return;
    m_isConverting = on;
    emit busyChanged();
}

void FileConversionModel::setChoosingDestination(bool on)
{
    if (m_isChoosingDestination == on)
        return;
    m_isChoosingDestination = on;
    emit busyChanged();
}

void FileConversionModel::setCancelling(bool on)
{
    if (m_isCancelling == on)
        return;
    m_isCancelling = on;
    emit cancellingChanged();
}

// A refused list leaves the previous source and output in place and changes only the error.
bool FileConversionModel::accept(const QList<QUrl>& urls)
{
    if (isBusy())
        return false;
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        setError(QStringLiteral("Choose one local image or single-page PDF at a time."));
        return false;
    }
    // A new generation makes any stage still queued from an earlier run stale.
    m_generation = QUuid::createUuid();
    setSource(urls.first());
    setOutput(std::nullopt);
    setError(std::nullopt);
    setStage(std::nullopt);
    setMessage(QStringLiteral("Ready to create a converted copy."));
    return true;
}

bool FileConversionModel::acceptDrop(const QList<QUrl>& urls)
{
    if (isBusy())
        return false;
    // Qt hands a drop's URLs over with the drop itself, so there is nothing
    // to load later: the drop is taken or refused here, at once.
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        setError(QStringLiteral("Drop one local image or single-page PDF at a time."));
        return false;
    }
    return accept(urls);
}

void FileConversionModel::chooseSource()
{
    if (isBusy())
        return;
    if (!m_services.panels)
        return;
    FileConversionOpenPanelRequest request;
    for (FileConversionFormat format : sources())
        request.mimeTypes.append(mimeType(format));
    // Kept so that dismissing the panel restores the status line that stood before it.
    const QString remembered = m_message;
    setMessage(QStringLiteral("Choosing source…"));
    setLoading(true);
    const QUuid panel = QUuid::createUuid();
    m_panel = panel;
    m_services.panels->presentOpen(request, [self = QPointer<FileConversionModel>(this), panel,
                                             remembered](std::optional<QUrl> chosen) {
        // The answer counts only while this panel is the current one and the model still exists.
        if (!self || self->m_panel != panel)
            return;
        self->m_panel = QUuid();
        // Must come before accept, which refuses everything while the model is busy.
        self->setLoading(false);
        if (chosen)
            self->accept({*chosen});
        else
            self->setMessage(remembered);
    });
}

void FileConversionModel::chooseDestination()
{
    if (isBusy() || !m_source)
        return;
    if (!destinations().contains(m_format)) {
        // Qualified because the member message() would otherwise hide the free function.
        setError(pierlane::message(FileConversionError::unavailableDestination, capabilities()));
        return;
    }
    if (!m_services.panels)
        return;
    const QFileInfo source(m_source->toLocalFile());
    FileConversionSavePanelRequest request;
    request.title = QStringLiteral("Save converted copy");
    request.prompt = QStringLiteral("Convert");
    request.mimeType = mimeType(m_format);
    request.fileExtension = fileExtension(m_format);
    // completeBaseName drops only the last suffix: "scan.v2.tiff" with the extension "png"
    // proposes "scan.v2-converted.png".
    request.proposedName = source.completeBaseName() + QStringLiteral("-converted.") + fileExtension(m_format);
    request.directory = QUrl::fromLocalFile(source.absolutePath());
    request.message = QStringLiteral("Existing files are preserved; a numbered name is used if needed.");
    request.canCreateDirectories = true;
    const QString remembered = m_message;
    setMessage(QStringLiteral("Choosing where to save…"));
    setChoosingDestination(true);
    const QUuid panel = QUuid::createUuid();
    m_panel = panel;
    m_services.panels->presentSave(request, [self = QPointer<FileConversionModel>(this), panel,
                                             remembered](std::optional<QUrl> chosen) {
        if (!self || self->m_panel != panel)
            return;
        self->m_panel = QUuid();
        // Must come before convert, which returns at once while the model is busy.
        self->setChoosingDestination(false);
        if (chosen)
            self->convert(FileConversionRequest::Destination::file(*chosen));
        else
            self->setMessage(remembered);
    });
}

void FileConversionModel::convert(const FileConversionRequest::Destination& destination)
{
    if (isBusy() || !m_source)
        return;
    // Checked again although chooseDestination did so: convert can be called directly, and the
    // codecs are asked anew each time.
    if (!m_services.service || !destinations().contains(m_format)) {
        setError(pierlane::message(FileConversionError::unavailableDestination, capabilities()));
        return;
    }
    FileConversionRequest request;
    request.source = *m_source;
    request.format = m_format;
    request.destination = destination;
    request.limits = FileConversionLimits{};

    const QUuid generation = QUuid::createUuid();
    // Stages and the outcome carry this value, which ties them to this run.
    m_generation = generation;
    setError(std::nullopt);
    setOutput(std::nullopt);
    setConverting(true);
    setCancelling(false);
    setStage(FileConversionStage::reading);
    setMessage(rawValue(FileConversionStage::reading));

    // A fresh token per run, so an earlier cancel cannot stop this one. It is shared with the
    // service, so resetting m_task does not take it away from the worker.
    m_task = std::make_shared<TaskCancellation>();
    FileConversionProgress progress = [relay = m_relay, generation](FileConversionStage stage) {
        // Held while posting, so the model cannot finish its destructor between the null test and
        // the call. The call is queued, so the worker runs no model code and the lock is not held
        // when the stage is applied.
        QMutexLocker lock(&relay->mutex);
        if (FileConversionModel* model = relay->model)
            QMetaObject::invokeMethod(
                model, [model, generation, stage] { model->applyStage(generation, stage); }, Qt::QueuedConnection);
    };
    auto* watcher = new QFutureWatcher<Outcome>(this);
    // Connected before setFuture so that a future which is already finished is not missed.
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const QFuture<Outcome> future = watcher->future();
        // A future that ends without a result is treated as cancelled, since calling result()
        // needs one to be there.
        if (future.isValid() && future.resultCount() > 0)
            finish(generation, future.result());
        else
            finish(generation, Outcome(FileConversionCancelled{}));
    });
    watcher->setFuture(m_services.service->convert(std::move(request), std::move(progress), m_task));
}

void FileConversionModel::applyStage(const QUuid& generation, FileConversionStage stage)
{
    // Drops stages from an earlier run, stages delivered after the run ended, and stages that
    // would overwrite "Cancelling…" with a progress line.
    if (generation != m_generation || !m_isConverting || m_isCancelling)
        return;
    setStage(stage);
    setMessage(rawValue(stage));
}

// Goes by the outcome alone, not by m_isCancelling: a copy that was completed despite a late
// cancel is still reported as saved.
void FileConversionModel::finish(const QUuid& generation, const Outcome& outcome)
{
    if (generation != m_generation)
        return;
    if (const FileConversionResult* result = std::get_if<FileConversionResult>(&outcome)) {
        setOutput(result->output);
        setMessage(QStringLiteral("Converted copy saved."));
    } else if (const FileConversionError* failure = std::get_if<FileConversionError>(&outcome)) {
        setError(pierlane::message(*failure, capabilities()));
        setMessage(QStringLiteral("Conversion failed."));
    } else {
        setMessage(QStringLiteral("Conversion cancelled."));
    }
    // Comes last, so listeners to busyChanged find the output, error and message already final.
    endConversion();
}

void FileConversionModel::endConversion()
{
    m_task.reset();
    setStage(std::nullopt);
    setCancelling(false);
    // Lowered after the stage and the cancelling flag, so no stale stage is visible once the model
    // reports itself idle.
    setConverting(false);
}

// Only asks for the stop. The model stays busy until the panel answers or finish receives the
// outcome, and a new source is refused until then.
void FileConversionModel::cancel()
{
    if ((m_isLoading || m_isChoosingDestination) && m_services.panels)
        m_services.panels->cancel();
    if (m_isConverting) {
        // Set before the token is cancelled, so stages already queued are ignored from here on.
        setCancelling(true);
        setMessage(QStringLiteral("Cancelling…"));
        if (m_task)
            m_task->cancel();
    }
}

// Does nothing until a run has succeeded, as accepting a source or starting a conversion clears
// the output.
void FileConversionModel::reveal()
{
    if (m_output && m_services.reveal)
        m_services.reveal->reveal(m_output->toLocalFile());
}

} // namespace pierlane
