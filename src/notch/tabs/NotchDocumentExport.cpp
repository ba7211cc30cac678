/*
 * Runs one export as a chain of callbacks: wordOutline opens the save panel, destinationChosen
 * takes its answer and starts the conversion, and the conversion's callback ends the export.
 * m_busy spans the whole chain and turns further requests away, while m_panelOpen and m_task tell
 * cancel which stage there is to stop. The callbacks hold the object by QPointer, so an answer
 * that arrives after its destruction is dropped.
 */
#include "notch/tabs/NotchDocumentExport.h"

#include "foundation/TaskCancellation.h"
#include "tools/conversion/FileConversionPanels.h"
#include "tools/presentations/PresentationWordService.h"

#include <QFileInfo>
#include <QPointer>

namespace pierlane {

NotchDocumentExport::NotchDocumentExport(PresentationWordService* service, FileConversionPanels* panels,
                                         QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_panels(panels)
{
}

NotchDocumentExport::~NotchDocumentExport()
{
    if (m_task)
        m_task->cancel();
}

// Only the last extension goes: "deck.v2.pptx" becomes "deck.v2-outline.docx". A dot in first
// place does not count as one, so ".pptx" keeps its whole name in front of the suffix.
QString NotchDocumentExport::proposedName(const QUrl& source)
{
    const QString name = QFileInfo(source.path()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral("-outline.docx");
}

// Passing the state already held emits nothing. A missing message clears the previous sentence.
void NotchDocumentExport::setState(bool busy, std::optional<QString> message)
{
    if (busy == m_busy && message == m_message)
        return;
    m_busy = busy;
    m_message = std::move(message);
    emit changed();
}

void NotchDocumentExport::wordOutline(const QUrl& source, std::function<void(const QUrl&)> completed)
{
    if (m_busy || !m_panels)
        return;
    FileConversionSavePanelRequest request;
    request.title = QStringLiteral("Export slide text to Word");
    request.message =
        QStringLiteral("Creates an editable outline in slide order. Images and slide layout are not included.");
    request.prompt = QStringLiteral("Save");
    request.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    request.fileExtension = QStringLiteral("docx");
    request.proposedName = proposedName(source);
    request.directory = QUrl::fromLocalFile(QFileInfo(source.toLocalFile()).absolutePath());
    request.canCreateDirectories = true;
    m_panelOpen = true;
    // Busy begins before the panel is presented, so a second request made while the user is still
    // choosing stops at the guard above.
    setState(true, std::nullopt);
    QPointer<NotchDocumentExport> self(this);
    m_panels->presentSave(request, [self, source, completed = std::move(completed)](std::optional<QUrl> chosen) {
        if (self)
            self->destinationChosen(source, chosen, completed);
    });
}

void NotchDocumentExport::destinationChosen(const QUrl& source, const std::optional<QUrl>& destination,
                                            std::function<void(const QUrl&)> completed)
{
    m_panelOpen = false;
    // No destination means the user backed out: the export ends without a sentence, as that is not
    // a failure.
    if (!destination || destination->isEmpty()) {
        setState(false, std::nullopt);
        return;
    }
    setState(true, QStringLiteral("Creating Word outline…"));
    if (!m_service) {
        setState(false, PresentationPDFErrors::message(PresentationFailure(PresentationOtherFailure{})));
        return;
    }
    QPointer<NotchDocumentExport> self(this);
    m_task = m_service->convert(source, *destination,
                                [self, completed = std::move(completed)](PresentationWordOutcome outcome) {
                                    if (!self)
                                        return;
                                    // Dropped first, so hasTask is already false when listeners
                                    // and completed run.
                                    self->m_task.reset();
                                    if (const QUrl* written = std::get_if<QUrl>(&outcome)) {
                                        self->m_message = QStringLiteral("Word outline saved.");
                                        // Announced while m_busy is still true: a wordOutline call
                                        // made from a listener or from completed is ignored.
                                        emit self->changed();
                                        if (completed)
                                            completed(*written);
                                        // completed is the caller's code and may have deleted this
                                        // object, hence the second test. The sentence stays; the
                                        // change of busy alone makes setState emit again.
                                        if (self)
                                            self->setState(false, self->m_message);
                                        return;
                                    }
                                    const PresentationFailure& failure = std::get<PresentationFailure>(outcome);
                                    const auto* error = std::get_if<PresentationPDFError>(&failure);
                                    // A cancelled conversion arrives as a failure too, but gets
                                    // its own sentence.
                                    self->setState(false, error && *error == PresentationPDFError::cancelled
                                                              ? QStringLiteral("Export cancelled.")
                                                              : PresentationPDFErrors::message(failure));
                                });
}

// Only asks for the end: m_busy and the message change when the panel's or the conversion's
// callback runs. The counter rises on every call, even with nothing to cancel.
void NotchDocumentExport::cancel()
{
    ++m_cancelCount;
    if (m_panelOpen && m_panels)
        m_panels->cancel();
    if (m_task)
        m_task->cancel();
}

} // namespace pierlane
