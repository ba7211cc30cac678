#pragma once

// The feedback page's state and operations: the message, the recipient the
// user types, the website consent and the optional diagnostic attachment,
// which the user reads in the review sheet and approves before it can travel.
// It builds the draft and drives the delivery and the report generator; every
// outcome is one status sentence.
//
// The attachment's states: Off; Requested (on, no report); Preparing (busy);
// Shown (a report in the sheet); Unapproved (the sheet closed without
// approval); Approved. Turning the attachment off from any state discards the
// report; a result of a discarded or replaced request is dropped by its
// generation.

#include "support/FeedbackDelivery.h"
#include "support/FeedbackDiagnostics.h"
#include "support/FeedbackDraft.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class Pasteboard;
class TaskCancellation;

class FeedbackModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString recipient READ recipient WRITE setRecipient NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(bool allowWebsiteUse READ allowWebsiteUse WRITE setAllowWebsiteUse NOTIFY changed)
    Q_PROPERTY(bool includeDiagnostics READ includeDiagnostics WRITE setIncludeDiagnostics NOTIFY changed)
    Q_PROPERTY(bool reportReviewed READ reportReviewed NOTIFY changed)
    Q_PROPERTY(bool showingReview READ showingReview WRITE setShowingReview NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    static inline const QString reportFailed =
        QStringLiteral("Diagnostics could not be prepared. Try again or leave the attachment off.");
    static inline const QString mailFailed = QStringLiteral("Your mail program could not open. Copy or export your feedback instead.");
    static inline const QString messageCopied =
        QStringLiteral("Message copied. Export diagnostics separately if you want to attach them.");
    static inline const QString copyFailed = QStringLiteral("The message could not be copied. Try exporting it.");
    static inline const QString feedbackFileName = QStringLiteral("PierLane-feedback.txt");
    static inline const QString diagnosticsFileName = QStringLiteral("PierLane-diagnostics.txt");

    // Starts one report; `done` runs on the main thread unless the answered
    // token is cancelled first (FeedbackDiagnostics::generate).
    using Generator = std::function<std::shared_ptr<TaskCancellation>(FeedbackDiagnostics::Done done)>;

    // `pasteboard` (may be null: copying fails) must outlive the model.
    FeedbackModel(Generator generator, FeedbackDelivery::Options delivery, Pasteboard* pasteboard,
                  QObject* parent = nullptr);
    // Cancels the running work.
    ~FeedbackModel() override;

    QString recipient() const { return m_recipient; }
    void setRecipient(const QString& recipient);
    QString message() const { return m_message; }
    // Keeps at most the first 12,000 characters.
    void setMessage(const QString& message);
    bool allowWebsiteUse() const { return m_allowWebsiteUse; }
    void setAllowWebsiteUse(bool allow);
    bool includeDiagnostics() const { return m_includeDiagnostics; }
    // Turning it off discards the report (also when it was off already).
    void setIncludeDiagnostics(bool include);
    const std::optional<FeedbackDiagnosticReport>& report() const { return m_report; }
    bool reportReviewed() const { return m_reportReviewed; }
    bool showingReview() const { return m_showingReview; }
    void setShowingReview(bool showing);
    bool busy() const { return m_busy; }
    const std::optional<QString>& status() const { return m_status; }
    FeedbackDelivery& delivery() const { return *m_delivery; }

    bool hasMessage() const;
    bool attachmentReady() const;
    bool canCompose() const;
    FeedbackDraft draft() const;

    // Prepares a report and shows it, or shows the one already prepared.
    void reviewDiagnostics();
    // Marks the shown report reviewed and closes the sheet.
    void approveReport();
    // Hands the draft to the mail program.
    void compose();
    // Puts the draft's body on the pasteboard (never the report).
    void copyMessage();

signals:
    void changed();

private:
    void discardReport();
    void setBusy(bool busy);
    void setStatus(std::optional<QString> status);
    void reportArrived(const QUuid& token, FeedbackReportOutcome outcome);

    Generator m_generator;
    Pasteboard* m_pasteboard = nullptr;
    std::unique_ptr<FeedbackDelivery> m_delivery;
    QString m_recipient;
    QString m_message;
    bool m_allowWebsiteUse = false;
    bool m_includeDiagnostics = false;
    std::optional<FeedbackDiagnosticReport> m_report;
    bool m_reportReviewed = false;
    bool m_showingReview = false;
    bool m_busy = false;
    std::optional<QString> m_status;
    QUuid m_generation;
    std::shared_ptr<TaskCancellation> m_work;
};

} // namespace pierlane
