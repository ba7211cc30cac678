/*
 * Runs the window's operations as a cycle of begin, work on the service's worker, and a delivery
 * that ends in finish or fail. The work gets copies of the state it needs, and the delivery
 * compares its token with m_generation before it writes anything. All state goes through setters
 * that emit only on a real change. Previews take a path of their own, without token or busy flag:
 * they are checked against the assembly as it stands when the image arrives.
 */
#include "tools/pdf/PDFWorkbenchModel.h"

#include "tools/pdf/PDFWorkbenchIO.h"
#include "tools/pdf/PDFWorkbenchImport.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace pierlane {

namespace {

// The cache's two bounds, 48 previews and 8,388,608 cost units; with every
// preview costing the same, the smaller of the two is the one that holds.
constexpr int kThumbnailEntries = 48;
constexpr int kThumbnailTotalCost = 8'388'608;

} // namespace

// QCache knows a single bound, the total cost, so the entry limit is expressed as a cost: 48 ×
// 123,904 = 5,947,392, which is below 8,388,608 and therefore the bound in force.
PDFWorkbenchModel::PDFWorkbenchModel(const PdfDocumentEngine& engine, PdfPageRenderer& renderer, QObject* parent)
    : QObject(parent)
    , m_service(engine, renderer)
    , m_thumbnails(std::min(kThumbnailTotalCost, kThumbnailEntries * thumbnailCost))
{
}

// Members, the service among them, are destroyed after this body. Raising the flag here lets work
// that is still running stop at its next check.
PDFWorkbenchModel::~PDFWorkbenchModel()
{
    if (m_operation)
        m_operation->cancel();
}

// This is not barred while busy, so an import's delivery must build on the assembly it finds then.
// Cached previews can stay: a moved page keeps its key, and a turned one gets another.
void PDFWorkbenchModel::setAssembly(PDFWorkbenchAssembly assembly)
{
    if (assembly == m_assembly)
        return;
    m_assembly = std::move(assembly);
    emit assemblyChanged();
}

// The new generation makes earlier tokens stale. Nothing here tests m_isBusy, so callers must have
// done that; they also set m_operation themselves afterwards.
QUuid PDFWorkbenchModel::begin(const QString& status)
{
    m_generation = QUuid::createUuid();
    setBusy(true);
    setStatus(status);
    setErrorMessage(std::nullopt);
    setExportedURL(std::nullopt);
    return m_generation;
}

// Leaves status and generation alone, so callers write their closing status line after it. With
// m_operation gone, a later cancel has nothing to stop.
void PDFWorkbenchModel::finish()
{
    setBusy(false);
    m_operation.reset();
}

// An error fills both the error line and the status, a cancellation only the status. Since begin
// emptied the error line, cancelling raises no alert.
void PDFWorkbenchModel::fail(const std::variant<PDFWorkbenchError, PDFWorkbenchCancelled>& failure,
                             const QUuid& token)
{
    if (token != m_generation)
        return;
    finish();
    if (const auto* error = std::get_if<PDFWorkbenchError>(&failure)) {
        setErrorMessage(message(*error));
        setStatus(QStringLiteral("No originals were changed."));
    } else {
        setStatus(QStringLiteral("Cancelled. No originals were changed."));
    }
}

void PDFWorkbenchModel::importFiles(const QList<QUrl>& urls)
{
    if (m_isBusy || urls.isEmpty())
        return;
    startImport(urls);
}

void PDFWorkbenchModel::startImport(const QList<QUrl>& urls)
{
    const QUuid token = begin(QStringLiteral("Reading PDFs…"));
    // Taken here, so that the worker never reads the model.
    const PDFWorkbenchHoldings held = holdingsOf(m_sources, m_assembly);
    // The flag is shared by the model, which raises it, the work, which polls it, and the
    // delivery, which tests it last. It therefore outlives the reset of m_operation.
    auto cancellation = std::make_shared<TaskCancellation>();
    m_operation = cancellation;
    m_service.submit(
        [engine = &m_service.engine(), urls, held, limits = m_limits, cancellation] {
            return importPDFs(*engine, urls, held, limits, cancellation.get());
        },
        [this, token, cancellation](PDFWorkbenchOutcome<PDFWorkbenchImported> outcome) {
            if (token != m_generation)
                return;
            // The worker may have finished just before the cancel came. Its complete batch is then
            // discarded here, so a cancelled import adds no pages.
            if (cancellation->isCancelled())
                outcome = PDFWorkbenchCancelled{};
            if (const auto* error = std::get_if<PDFWorkbenchError>(&outcome))
                return fail(*error, token);
            if (std::holds_alternative<PDFWorkbenchCancelled>(outcome))
                return fail(PDFWorkbenchCancelled{}, token);
            PDFWorkbenchImported& imported = std::get<PDFWorkbenchImported>(outcome);
            // Sources go in before the pages, so a listener that asks for a preview on
            // assemblyChanged finds the page's source. The pages follow in one assignment and are
            // added to the existing selection.
            setSources(m_sources + imported.sources);
            PDFWorkbenchAssembly assembly = m_assembly;
            for (const PDFWorkbenchPage& page : std::as_const(imported.pages)) {
                assembly.pages.append(page);
                assembly.selection.insert(page.id);
            }
            setAssembly(std::move(assembly));
            finish();
            setStatus(QStringLiteral("Added %1 pages. Select pages to export.").arg(imported.pages.size()));
        });
}

bool PDFWorkbenchModel::receiveDrop(const QMimeData& drop)
{
    if (m_isBusy)
        return false;
    const QList<QUrl> items = drop.urls();
    if (items.isEmpty()) {
        // Something was dropped, but nothing of it is a file.
        if (!drop.formats().isEmpty())
            setErrorMessage(message(PDFWorkbenchError::localFile));
        return false;
    }
    // The count is tested before the items are looked at, so a drop with too many items reports
    // fileLimit even if one of them is not a PDF.
    if (m_limits.files - m_sources.size() < items.size()) {
        setErrorMessage(message(PDFWorkbenchError::fileLimit));
        return false;
    }
    // Taken while the drop happens: a drop that would keep nothing is
    // refused as a drop, instead of reporting success and losing its items.
    const auto urls = PDFWorkbenchDrop::urls(items);
    if (const auto failure = failureOf(urls)) {
        setErrorMessage(message(*failure));
        return false;
    }
    startImport(std::get<QList<QUrl>>(urls));
    return true;
}

void PDFWorkbenchModel::exportTo(const QUrl& destination)
{
    if (m_isBusy)
        return;
    // This list is fixed now: edits made to the assembly during the export change neither the file
    // nor the page count reported at the end.
    const QList<PDFWorkbenchPage> pages = m_assembly.selectedPages();
    if (pages.isEmpty()) {
        setErrorMessage(message(PDFWorkbenchError::emptySelection));
        return;
    }
    const QUuid token = begin(QStringLiteral("Creating a new PDF…"));
    auto cancellation = std::make_shared<TaskCancellation>();
    m_operation = cancellation;
    const qsizetype count = pages.size();
    m_service.exportPages(pages, m_sources, destination, m_limits, cancellation,
                          [this, token, count](PDFWorkbenchOutcome<QUrl> outcome) {
                              if (token != m_generation)
                                  return;
                              if (const auto* error = std::get_if<PDFWorkbenchError>(&outcome))
                                  return fail(*error, token);
                              if (std::holds_alternative<PDFWorkbenchCancelled>(outcome))
                                  return fail(PDFWorkbenchCancelled{}, token);
                              // Published is published: a cancellation that came
                              // after the link does not undo it.
                              const QUrl& written = std::get<QUrl>(outcome);
                              setExportedURL(written);
                              finish();
                              setStatus(QStringLiteral("Saved %1 pages as %2.")
                                            .arg(count)
                                            .arg(QFileInfo(written.path()).fileName()));
                          });
}

// Only raises the flag. The model stays busy, with its token still current, until the delivery
// arrives and closes the operation, so no other one can start in between.
void PDFWorkbenchModel::cancelOperation(const QString& status)
{
    setStatus(status);
    if (m_operation)
        m_operation->cancel();
}

void PDFWorkbenchModel::removeSelected()
{
    if (m_isBusy)
        return;
    PDFWorkbenchAssembly assembly = m_assembly;
    assembly.removeSelected();
    // A source stays while at least one page refers to it. Removing two of a file's three pages
    // keeps its bytes; removing the third drops the source and frees its share of the limits.
    QSet<QUuid> used;
    for (const PDFWorkbenchPage& page : std::as_const(assembly.pages))
        used.insert(page.sourceID);
    QList<PDFWorkbenchSource> kept;
    for (const PDFWorkbenchSource& source : std::as_const(m_sources)) {
        if (used.contains(source.id))
            kept.append(source);
    }
    // The reverse of the import's order: pages leave before their sources, so no signal is sent
    // while a page points at a source that is gone.
    setAssembly(std::move(assembly));
    setSources(std::move(kept));
    // Empties the whole cache, so previews of the remaining pages are drawn again when asked for.
    m_thumbnails.clear();
}

void PDFWorkbenchModel::clear()
{
    if (m_isBusy)
        return;
    m_generation = QUuid::createUuid();
    setAssembly({});
    setSources({});
    m_thumbnails.clear();
    setExportedURL(std::nullopt);
    setErrorMessage(std::nullopt);
    setStatus(idleStatus());
}

// Unlike cancelOperation, this does not wait for the delivery: the model is idle at once, and the
// new generation makes the late result fall through. An export that had already been published
// stays on disk.
void PDFWorkbenchModel::windowClosed()
{
    if (m_operation)
        m_operation->cancel();
    m_operation.reset();
    m_generation = QUuid::createUuid();
    setBusy(false);
    setStatus(idleStatus());
}

QString PDFWorkbenchModel::thumbnailKey(const PDFWorkbenchPage& page)
{
    return page.id.toString(QUuid::WithoutBraces).toUpper() + u'-' + QString::number(page.rotation);
}

void PDFWorkbenchModel::thumbnail(const PDFWorkbenchPage& page, ThumbnailDelivery deliver,
                                  std::shared_ptr<TaskCancellation> cancellation)
{
    const QString key = thumbnailKey(page);
    // A hit is delivered before this method returns and without looking at the cancellation. The
    // cache keeps its image; the receiver gets a copy.
    if (const QImage* cached = m_thumbnails.object(key))
        return deliver(*cached);
    const auto source = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                     [&](const PDFWorkbenchSource& s) { return s.id == page.sourceID; });
    if (source == m_sources.cend())
        return deliver(std::nullopt);
    // A caller without a flag gets a private one, so the delivery below can test it without a null
    // check.
    if (!cancellation)
        cancellation = std::make_shared<TaskCancellation>();
    m_service.thumbnail(page, *source, cancellation,
                        [this, page, key, cancellation, deliver = std::move(deliver)](
                            PDFWorkbenchOutcome<QByteArray> outcome) {
                            const QByteArray* png = std::get_if<QByteArray>(&outcome);
                            if (!png || cancellation->isCancelled())
                                return deliver(std::nullopt);
                            // A page turned or removed meanwhile gets no stale
                            // preview.
                            if (!m_assembly.pages.contains(page))
                                return deliver(std::nullopt);
                            QImage image = QImage::fromData(*png, "PNG");
                            if (image.isNull())
                                return deliver(std::nullopt);
                            // The cache owns the heap copy and may delete it during this or a
                            // later insert, so the delivery uses the local image. Both share their
                            // pixels until one is changed.
                            m_thumbnails.insert(key, new QImage(image), thumbnailCost);
                            deliver(image);
                        });
}

// Like the other setters, stores the value before emitting, so a slot that reads it back sees the
// new one.
void PDFWorkbenchModel::setBusy(bool busy)
{
    if (busy == m_isBusy)
        return;
    m_isBusy = busy;
    emit isBusyChanged();
}

void PDFWorkbenchModel::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void PDFWorkbenchModel::setErrorMessage(std::optional<QString> message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void PDFWorkbenchModel::setExportedURL(std::optional<QUrl> url)
{
    if (url == m_exportedURL)
        return;
    m_exportedURL = std::move(url);
    emit exportedURLChanged();
}

// Order and length count as well: the same ids in another order are a change.
void PDFWorkbenchModel::setSources(QList<PDFWorkbenchSource> sources)
{
    // Sources never change once made, so their ids tell a change without
    // comparing the files' bytes.
    const auto sameIds = std::equal(sources.cbegin(), sources.cend(), m_sources.cbegin(), m_sources.cend(),
                                    [](const PDFWorkbenchSource& a, const PDFWorkbenchSource& b) { return a.id == b.id; });
    if (sameIds)
        return;
    m_sources = std::move(sources);
    emit sourcesChanged();
}

} // namespace pierlane
