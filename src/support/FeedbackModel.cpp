/*
 * Holds what the user enters for a feedback message and turns it into a draft that can be mailed
 * or copied. The setters store a value and emit the one shared signal when it differs, and
 * canCompose() combines text, recipient, attachment and delivery state into one answer. A
 * diagnostic report takes a longer path: a request gets a token, the generator answers through
 * reportArrived(), and approval lets draft() include the report. The busy flag covers both report
 * generation and handing over mail, so neither starts while the other holds it.
 */
#include "support/FeedbackModel.h"

#include "foundation/TaskCancellation.h"
#include "platform/Pasteboard.h"

#include <QPointer>

namespace pierlane {

FeedbackModel::FeedbackModel(Generator generator, FeedbackDelivery::Options delivery, Pasteboard* pasteboard,
                             QObject* parent)
    : QObject(parent)
    , m_generator(std::move(generator))
    , m_pasteboard(pasteboard)
    , m_delivery(std::make_unique<FeedbackDelivery>(std::move(delivery)))
{
    // The guarded pointer turns a late sentence from the delivery into a no-op once the model is
    // gone.
    m_delivery->completed = [model = QPointer<FeedbackModel>(this)](const QString& sentence) {
        if (model)
            model->setStatus(sentence);
    };
    // canCompose() also depends on the delivery's composing state, so a change there must reach
    // the model's listeners.
    connect(m_delivery.get(), &FeedbackDelivery::composingChanged, this, &FeedbackModel::changed);
}

FeedbackModel::~FeedbackModel()
{
    if (m_work)
        m_work->cancel();
    m_delivery->completed = nullptr;
}

void FeedbackModel::setRecipient(const QString& recipient)
{
    if (recipient == m_recipient)
        return;
    m_recipient = recipient;
    emit changed();
}

void FeedbackModel::setMessage(const QString& message)
{
    QString kept = message;
    // The limit counts characters as the user sees them, not UTF-16 units: of 12,001 characters
    // the last is dropped. Comparing after the cut means that text added past the limit emits
    // nothing.
    if (feedbackCharacterCount(kept) > FeedbackDraft::maximumMessageLength)
        kept = feedbackCharacterPrefix(kept, FeedbackDraft::maximumMessageLength);
    if (kept == m_message)
        return;
    m_message = kept;
    emit changed();
}

void FeedbackModel::setAllowWebsiteUse(bool allow)
{
    if (allow == m_allowWebsiteUse)
        return;
    m_allowWebsiteUse = allow;
    emit changed();
}

void FeedbackModel::setIncludeDiagnostics(bool include)
{
    const bool was = m_includeDiagnostics;
    // Stored before discardReport(), whose own signal would otherwise show listeners the old
    // choice.
    m_includeDiagnostics = include;
    if (!include)
        discardReport();
    if (was != include)
        emit changed();
}

void FeedbackModel::setShowingReview(bool showing)
{
    if (showing == m_showingReview)
        return;
    m_showingReview = showing;
    emit changed();
}

void FeedbackModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit changed();
}

void FeedbackModel::setStatus(std::optional<QString> status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit changed();
}

bool FeedbackModel::hasMessage() const
{
    return !trimmedFeedbackText(m_message).isEmpty();
}

bool FeedbackModel::attachmentReady() const
{
    // With the attachment off nothing has to be ready; with it on, a report must exist and be
    // approved.
    return !m_includeDiagnostics || (m_report && m_reportReviewed);
}

bool FeedbackModel::canCompose() const
{
    return hasMessage() && FeedbackDraft::validRecipient(m_recipient) && attachmentReady() && !m_busy &&
           !m_delivery->composing();
}

FeedbackDraft FeedbackModel::draft() const
{
    FeedbackDraft draft{trimmedFeedbackText(m_recipient), m_message, m_allowWebsiteUse, std::nullopt};
    if (m_includeDiagnostics && m_reportReviewed)
        draft.diagnostic = m_report;
    return draft;
}

void FeedbackModel::discardReport()
{
    // A fresh generation makes reportArrived() drop a result already on its way, even if
    // cancelling comes too late to stop it.
    m_generation = QUuid::createUuid();
    if (m_work) {
        m_work->cancel();
        m_work.reset();
    }
    // Read before the fields are cleared, since afterwards nothing would tell whether listeners
    // need the signal.
    const bool changes = m_report || m_reportReviewed || m_showingReview || m_busy;
    m_report.reset();
    m_reportReviewed = false;
    m_showingReview = false;
    m_busy = false;
    if (changes)
        emit changed();
}

void FeedbackModel::reviewDiagnostics()
{
    if (!m_includeDiagnostics || m_busy)
        return;
    if (m_report) {
        setShowingReview(true);
        return;
    }
    const QUuid token = QUuid::createUuid();
    m_generation = token;
    m_busy = true;
    m_status.reset();
    emit changed();
    if (!m_generator) {
        // Without a generator the request still ends in reportArrived(), which releases busy.
        reportArrived(token, FeedbackReportOutcome::cancellation());
        return;
    }
    m_work = m_generator([model = QPointer<FeedbackModel>(this), token](FeedbackReportOutcome outcome) {
        if (model)
            model->reportArrived(token, std::move(outcome));
    });
}

void FeedbackModel::reportArrived(const QUuid& token, FeedbackReportOutcome outcome)
{
    if (m_generation != token)
        return; // whoever replaced the request owns `busy`
    // The limit is in UTF-8 bytes, so a text with "é" counts two for that letter. An oversized
    // report is replaced by a failure before it can be stored.
    if (outcome.report && outcome.report->text.toUtf8().size() > FeedbackDiagnostics::maximumBytes)
        outcome = FeedbackReportOutcome::failed(FeedbackDiagnosticError::tooLarge);
    if (outcome.report) {
        m_report = std::move(outcome.report);
        m_reportReviewed = false;
        m_showingReview = true;
    } else {
        m_status = reportFailed;
    }
    m_busy = false;
    m_work.reset();
    emit changed();
}

void FeedbackModel::approveReport()
{
    if (!m_includeDiagnostics || !m_report)
        return;
    m_reportReviewed = true;
    m_showingReview = false;
    emit changed();
}

void FeedbackModel::compose()
{
    if (!canCompose())
        return;
    const FeedbackDraft current = draft();
    m_busy = true;
    m_status.reset();
    emit changed();
    // Fields are set directly here so that one signal covers both the failure sentence and the end
    // of busy.
    m_delivery->compose(current, [model = QPointer<FeedbackModel>(this)](bool written) {
        if (!model)
            return;
        if (!written)
            model->m_status = mailFailed;
        model->m_busy = false;
        emit model->changed();
    });
}

void FeedbackModel::copyMessage()
{
    if (!hasMessage())
        return;
    // One write replaces the content, so a refused write leaves what the
    // user had on the pasteboard.
    const QByteArray bytes = draft().body().toUtf8();
    const bool written =
        m_pasteboard &&
        m_pasteboard->write({PasteboardItem{{QStringLiteral("text/plain;charset=utf-8"), bytes},
                                            {QStringLiteral("text/plain"), bytes}}});
    setStatus(written ? messageCopied : copyFailed);
}

} // namespace pierlane
