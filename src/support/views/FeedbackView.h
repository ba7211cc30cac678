#pragma once

// The "Feedback" settings page: the user writes a message, types the address
// it is to go to, says whether it may be used on the PierLane website and
// optionally adds a diagnostic report read and approved first in the review
// sheet; then hands it to the mail program as a draft, copies the message or
// exports it to a text file. The page is a thin view over one FeedbackModel
// it owns; it never sets the status itself and shows no alert.

#include "support/FeedbackModel.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pierlane {

class ActivitySpinner;
class FeedbackDiagnostics;
class FeedbackSavePanel;
class Pasteboard;
class SettingsPageRegistry;
class SystemAppearance;

// The review sheet: the exact report, its size, and the choice to export it,
// close, or use it as the attachment. It keeps no state of its own.
class FeedbackDiagnosticReview : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 560;
    static constexpr int height = 460;

    FeedbackDiagnosticReview(FeedbackModel& model, QWidget* parent);

    // "3 app events · 812 bytes".
    static QString sizeText(const FeedbackDiagnosticReport& report);

    QLabel* sizeLine() const { return m_size; }
    QPlainTextEdit* reportText() const { return m_text; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* useButton() const { return m_use; }

private:
    FeedbackModel& m_model;
    QLabel* m_size = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_use = nullptr;
};

class FeedbackView : public QScrollArea {
    Q_OBJECT
public:
    // Contributes the Feedback page: each page builds its reports with
    // `diagnostics` and copies to `pasteboard` (null: copying fails); both
    // outlive the registry's use.
    static void registerPage(SettingsPageRegistry& pages, FeedbackDiagnostics& diagnostics, Pasteboard* pasteboard);

    // `delivery.savePanel` empty: the page asks with a file dialog of its own.
    FeedbackView(FeedbackModel::Generator generator, FeedbackDelivery::Options delivery, Pasteboard* pasteboard,
                 SystemAppearance& appearance, bool preview, QWidget* parent = nullptr);
    ~FeedbackView() override;

    // "0 / 12000".
    static QString counterText(const QString& message);

    FeedbackModel& model() const { return *m_model; }
    QLineEdit* recipientField() const { return m_recipient; }
    QLabel* recipientError() const { return m_recipientError; }
    QPlainTextEdit* messageEditor() const { return m_message; }
    QLabel* counter() const { return m_counter; }
    QCheckBox* websiteBox() const { return m_website; }
    QCheckBox* diagnosticsBox() const { return m_diagnostics; }
    QWidget* reviewRow() const { return m_reviewRow; }
    ActivitySpinner* spinner() const { return m_spinner; }
    QLabel* reviewSymbol() const { return m_reviewSymbol; }
    QLabel* reviewLabel() const { return m_reviewLabel; }
    QPushButton* reviewButton() const { return m_reviewButton; }
    QPushButton* composeButton() const { return m_compose; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* exportButton() const { return m_export; }
    QLabel* statusLine() const { return m_status; }
    // The review sheet while it is presented.
    FeedbackDiagnosticReview* review() const { return m_review; }

private:
    void follow();
    void exportDraft();

    std::unique_ptr<FeedbackSavePanel> m_ownSavePanel;
    std::unique_ptr<FeedbackModel> m_model;
    QLineEdit* m_recipient = nullptr;
    QLabel* m_recipientError = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_counter = nullptr;
    QCheckBox* m_website = nullptr;
    QCheckBox* m_diagnostics = nullptr;
    QWidget* m_reviewRow = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QLabel* m_reviewSymbol = nullptr;
    QLabel* m_reviewLabel = nullptr;
    QPushButton* m_reviewButton = nullptr;
    QPushButton* m_compose = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
    QPointer<FeedbackDiagnosticReview> m_review;
};

} // namespace pierlane
