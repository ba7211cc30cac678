/*
 * Keeps the list of chosen presentations and exports them to PDF through the converter, one at a
 * time. The selection can be edited only while the model is idle; exportItems() copies the wanted
 * items into a Batch, and step() starts one conversion whose callback records the outcome and
 * calls step() again, until finish() reports the result. cancel() merely raises the batch's token,
 * which step() and the callback read. Status, error, busy flag and item states go through setters
 * that emit a signal only on a real change.
 */
#include "tools/presentations/PresentationPDFModel.h"

#include "dock/model/conversion/FileConversionValues.h"
#include "dock/model/presentation/PresentationPDFError.h"
#include "dock/model/presentation/PresentationPDFService.h"
#include "dock/model/presentation/PresentationPDFValidation.h"
#include "foundation/NumberedPublish.h"
#include "foundation/TaskCancellation.h"
#include "foundation/TextCategories.h"
#include "platform/AppNotifications.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

#include <sys/stat.h>

namespace pierlane {

namespace {

using Kind = PresentationPDFItem::State::Kind;

// The key by which accept() recognises duplicates: /a/./b.ppt and /a/b.ppt give the same string.
// Symbolic links are not resolved.
QString standardized(const QUrl& url) { return url.adjusted(QUrl::NormalizePathSegments).toString(); }

QString refusal() { return PresentationPDFErrors::message(PresentationPDFError::selection); }

// Whether `url` names something that is there but is no regular file: a
// folder, a FIFO, a device, a socket or a symbolic link (not followed). Such
// a thing was listed as ready, then failed as an unreadable presentation; a
// missing file is left to the export, which says so.
bool namesNoRegularFile(const QUrl& url)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// The output of an item: its name without extension, at most 100
// characters, and ".pdf", in `folder`.
QUrl outputURL(const QUrl& folder, const QUrl& item)
{
    // Only the file name counts, so a/Deck.ppt and b/Deck.pptx both ask for Deck.pdf in the
    // folder, and nothing here tells them apart.
    const QString stem = NumberedPublish::withoutPathExtension(QFileInfo(item.path()).fileName());
    QString path = folder.toLocalFile();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return QUrl::fromLocalFile(path + stem.left(PresentationPDFLimits::maximumOutputStemCharacters)
                               + QStringLiteral(".pdf"));
}

} // namespace

QString PresentationPDFItem::name() const
{
    QString last = url.fileName();
    if (last.isEmpty())
        last = QFileInfo(url.path()).fileName();
    // Control and format characters go first, so they do not use up the limit. Cutting by code
    // points rather than UTF-16 units keeps a character outside the basic plane whole and counts
    // it once.
    const QList<uint> points = removingControlAndFormat(last).toUcs4();
    QString name;
    for (qsizetype i = 0; i < std::min<qsizetype>(points.size(), PresentationPDFLimits::maximumDisplayNameCharacters);
         ++i) {
        const char32_t point = points[i];
        name.append(QString::fromUcs4(&point, 1));
    }
    return name;
}

// Counts only exports of the given attempt. If three items were exported earlier and a retry of
// two succeeds for one, the count is 1, not 4. No value means there is nothing to announce.
std::optional<QVariantMap> PresentationPDFBatchCompletion::userInfo(const QList<PresentationPDFItem>& items,
                                                                    const QSet<QUuid>& attemptedIDs)
{
    int exported = 0;
    for (const PresentationPDFItem& item : items) {
        if (attemptedIDs.contains(item.id) && item.state.kind == Kind::exported)
            ++exported;
    }
    if (exported == 0 || exported > PresentationPDFLimits::maximumPresentations)
        return std::nullopt;
    return QVariantMap{{QStringLiteral("completedCount"), exported},
                       {QStringLiteral("outputExtension"), QStringLiteral("pdf")}};
}

// A snapshot of one export run. selected and urls run in parallel, and next indexes both: it is
// the item being converted, or the next to start. The token also identifies the run, because
// callbacks compare its pointer with that of the current batch.
struct PresentationPDFModel::Batch {
    QUrl destination;
    QList<QUuid> selected;
    QList<QUrl> urls;
    int next = 0;
    std::shared_ptr<TaskCancellation> cancellation = std::make_shared<TaskCancellation>();
};

PresentationPDFModel::PresentationPDFModel(PresentationPDFConverter& converter, PresentationPDFWorkbench workbench,
                                           AppNotifications* notifications, QObject* parent)
    : QObject(parent)
    , m_converter(converter)
    , m_workbench(std::move(workbench))
    , m_notifications(notifications)
    , m_status(QStringLiteral("Choose presentations and an output folder."))
{
}

// Raises the token so that a conversion still running can learn it is no longer wanted. A callback
// that arrives after destruction finds its QPointer null and returns.
PresentationPDFModel::~PresentationPDFModel()
{
    if (m_batch)
        m_batch->cancellation->cancel();
}

QList<QUrl> PresentationPDFModel::completedURLs() const
{
    QList<QUrl> urls;
    for (const PresentationPDFItem& item : m_items) {
        if (item.state.kind == Kind::exported)
            urls.append(item.state.output);
    }
    return urls;
}

// Cancelled items count as failed here, matching what exportItems(true) picks up for a retry.
int PresentationPDFModel::failedCount() const
{
    int count = 0;
    for (const PresentationPDFItem& item : m_items)
        count += item.state.kind == Kind::failed || item.state.kind == Kind::cancelled;
    return count;
}

int PresentationPDFModel::readyCount() const
{
    int count = 0;
    for (const PresentationPDFItem& item : m_items)
        count += item.state.kind == Kind::ready;
    return count;
}

// Looks at ready items only. A list holding nothing but failed ones gives false here, although
// exportItems(true) would still take them.
bool PresentationPDFModel::canExport() const { return !m_isBusy && m_destination && readyCount() > 0; }

bool PresentationPDFModel::accept(const QList<QUrl>& urls)
{
    if (m_isBusy)
        return false;
    // Starts with the items already listed and grows with each new URL, so repeats within `urls`
    // are dropped as silently as repeats of listed items.
    QSet<QString> seen;
    for (const PresentationPDFItem& item : m_items)
        seen.insert(standardized(item.url));
    QList<QUrl> kept;
    for (const QUrl& url : urls) {
        const QString key = standardized(url);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(url);
    }
    // The selection rule sees every URL passed in, but the total counts only new ones: 11 listed
    // items plus two URLs, one of them already listed, make 12 and fit. Nothing is appended before
    // both refusals are past, so a call adds all its new files or none.
    if (!PresentationPDFSelection::accepts(urls)
        || m_items.size() + kept.size() > PresentationPDFLimits::maximumPresentations) {
        setErrorMessage(refusal());
        return false;
    }
    // As the other tools refuse what they cannot read as a file.
    if (std::any_of(urls.begin(), urls.end(), namesNoRegularFile)) {
        setErrorMessage(message(FileConversionError::localFileRequired, {}));
        return false;
    }
    // The fresh id, not the position or URL, is how a batch later finds the item. When every URL
    // was a repeat, the list stays as it is, yet the error is cleared and the call succeeds.
    for (const QUrl& url : kept)
        m_items.append({QUuid::createUuid(), url, PresentationPDFItem::State::ready()});
    if (!kept.isEmpty())
        emit itemsChanged();
    setErrorMessage(std::nullopt);
    const qsizetype total = m_items.size();
    setStatus(QString::number(total) + QStringLiteral(" presentation") + (total == 1 ? QString() : QStringLiteral("s"))
              + QStringLiteral(" selected. Originals stay unchanged."));
    return true;
}

void PresentationPDFModel::chooseDestination(const QUrl& folder)
{
    if (m_isBusy || !folder.isLocalFile())
        return;
    // An unset destination differs from every folder, so the first choice always emits the signal.
    if (m_destination != folder) {
        m_destination = folder;
        emit destinationChanged();
    }
    setErrorMessage(std::nullopt);
}

void PresentationPDFModel::remove(const QUuid& id)
{
    if (m_isBusy)
        return;
    if (m_items.removeIf([&id](const PresentationPDFItem& item) { return item.id == id; }) > 0)
        emit itemsChanged();
}

void PresentationPDFModel::exportItems(bool retryFailedOnly)
{
    if (m_isBusy || !m_destination)
        return;
    auto batch = std::make_unique<Batch>();
    batch->destination = *m_destination;
    for (const PresentationPDFItem& item : m_items) {
        // Exported items match neither mode, so a second export does not convert them again.
        const bool wanted = retryFailedOnly ? item.state.kind == Kind::failed || item.state.kind == Kind::cancelled
                                            : item.state.kind == Kind::ready;
        if (wanted) {
            batch->selected.append(item.id);
            batch->urls.append(item.url);
        }
    }
    // Leaving before m_batch and the busy flag are set matters: with nothing to convert, no
    // callback would come to clear them.
    if (batch->selected.isEmpty())
        return;
    // Has to precede step(), which dereferences m_batch. With the busy flag raised next, accept(),
    // remove() and chooseDestination() return early, so the items of the batch stay in the list
    // until it ends.
    m_batch = std::move(batch);
    setBusy(true);
    setErrorMessage(std::nullopt);
    step();
}

void PresentationPDFModel::step()
{
    Batch& batch = *m_batch;
    const int count = int(batch.selected.size());
    // A cancelled batch marks every item left without starting it.
    while (batch.next < count && batch.cancellation->isCancelled())
        setState(batch.selected[batch.next++], PresentationPDFItem::State::cancelled());
    // Reached when the last item is done or when cancellation has just marked the rest; both ways
    // end the batch through finish().
    if (batch.next == count) {
        finish();
        return;
    }
    const int index = batch.next;
    const QUuid id = batch.selected[index];
    setState(id, PresentationPDFItem::State::exporting());
    setStatus(QStringLiteral("Exporting ") + QString::number(index + 1) + QStringLiteral(" of ")
              + QString::number(count) + QStringLiteral("\u2026"));
    // Source and token are copied out of the batch, so they remain valid even if the callback runs
    // inside convert() and the batch ends there.
    const QUrl source = batch.urls[index];
    const std::shared_ptr<TaskCancellation> token = batch.cancellation;
    m_converter.convert(source, outputURL(batch.destination, source), token,
                        [model = QPointer<PresentationPDFModel>(this), id, token](PresentationConversion outcome) {
                            // Ignores an outcome when the model is gone, no batch is running, or a
                            // different one is. Without the token comparison, a late callback from
                            // an earlier batch would advance the new batch's index.
                            if (!model || !model->m_batch || model->m_batch->cancellation != token)
                                return;
                            // A path is tested before the token, so a PDF finished despite a
                            // cancel is still recorded as exported. Any failure after a cancel is
                            // shown as cancelled, whatever its own reason.
                            if (const auto* path = std::get_if<QString>(&outcome))
                                model->setState(id, PresentationPDFItem::State::exported(QUrl::fromLocalFile(*path)));
                            else if (token->isCancelled())
                                model->setState(id, PresentationPDFItem::State::cancelled());
                            else
                                model->setState(id, PresentationPDFItem::State::failed(PresentationPDFErrors::message(
                                                        std::get<PresentationFailure>(outcome))));
                            // Must come before step(), which would otherwise convert the same item
                            // again.
                            ++model->m_batch->next;
                            model->step();
                        });
}

void PresentationPDFModel::finish()
{
    // Moving the batch out leaves m_batch empty, so a stray callback returns early, while the
    // local copy keeps the token and ids alive for the rest of this function.
    const std::unique_ptr<Batch> batch = std::move(m_batch);
    // Both counts cover the whole list, including exports from earlier batches, unlike the
    // notification below, which covers this batch alone.
    const qsizetype exported = completedURLs().size();
    const int attention = failedCount();
    if (batch->cancellation->isCancelled()) {
        setStatus(QStringLiteral("Cancelled. ") + QString::number(exported) + QStringLiteral(" exported PDFs kept."));
    } else {
        QString status = QString::number(exported) + QStringLiteral(" PDF") + (exported == 1 ? QString() : QStringLiteral("s"))
            + QStringLiteral(" exported");
        // Three exported items and one failed give "3 PDFs exported; 1 need attention."
        if (attention > 0)
            status += QStringLiteral("; ") + QString::number(attention) + QStringLiteral(" need attention");
        setStatus(status + QLatin1Char('.'));
    }
    // Cleared before the notification is posted, so its receivers find the model idle.
    setBusy(false);
    const QSet<QUuid> attempted(batch->selected.cbegin(), batch->selected.cend());
    if (const auto info = PresentationPDFBatchCompletion::userInfo(m_items, attempted); info && m_notifications)
        m_notifications->post(QString::fromLatin1(PresentationPDFNotifications::batchDidComplete), {}, *info);
}

// Does not end the batch itself. The model stays busy until the running conversion calls back;
// step() then marks the remaining items as cancelled and calls finish().
void PresentationPDFModel::cancel()
{
    if (!m_isBusy || !m_batch)
        return;
    setStatus(QStringLiteral("Cancelling\u2026 Closing LibreOffice\u2019s temporary copy."));
    m_batch->cancellation->cancel();
}

void PresentationPDFModel::organizeCompleted()
{
    if (m_isBusy || completedURLs().isEmpty())
        return;
    // Each workbench callback is tested before it is called. An unset isBusy counts as not busy.
    if (m_workbench.isBusy && m_workbench.isBusy()) {
        setErrorMessage(QStringLiteral("PDF Workbench is busy. Finish or cancel its current action first."));
        return;
    }
    if (m_workbench.show)
        m_workbench.show();
    // The list is read and the busy state asked again after show(), since showing the window may
    // have run other code. If the workbench is busy by then, nothing is imported.
    const QList<QUrl> urls = completedURLs();
    if (!(m_workbench.isBusy && m_workbench.isBusy()) && !urls.isEmpty() && m_workbench.importFiles)
        m_workbench.importFiles(urls);
}

void PresentationPDFModel::setStatus(const QString& status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void PresentationPDFModel::setErrorMessage(const std::optional<QString>& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void PresentationPDFModel::setBusy(bool busy)
{
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    emit isBusyChanged();
}

// Finds the item by id, so an id no longer in the list changes nothing. Setting the state an item
// already has emits no signal.
void PresentationPDFModel::setState(const QUuid& id, const PresentationPDFItem::State& state)
{
    bool changed = false;
    for (PresentationPDFItem& item : m_items) {
        if (item.id == id && item.state != state) {
            item.state = state;
            changed = true;
        }
    }
    if (changed)
        emit itemsChanged();
}

} // namespace pierlane
