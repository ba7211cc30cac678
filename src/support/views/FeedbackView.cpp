/*
 * Builds the feedback settings page and the dialog in which the user reads the diagnostic
 * attachment before approving it. Both work on one FeedbackModel, which the page owns and the
 * dialog only references. Input signals write to the model, the model's changed signal runs
 * follow(), and follow() copies the state back into the widgets and opens or closes the dialog.
 * The widgets therefore keep no state of their own, and a new control needs both a connection in
 * the constructor and its line in follow().
 */
#include "support/views/FeedbackView.h"

#include "dock/model/DockStore.h"
#include "support/FeedbackDiagnostics.h"
#include "support/views/FeedbackFileDialogSavePanel.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/ActivitySpinner.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// A field look: the raised fill in a rounded shape with a hairline inside it.
QString fieldStyle(const char* type, int radius, int padding)
{
    // The first arg() call fills %1 to %3 together; each later one fills the lowest number left,
    // so the order of the calls matters. fieldStyle("QLineEdit", 7, 10) gives "border-radius: 7px;
    // padding: 10px". HexArgb keeps the alpha of translucent colours.
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: %4px; padding: %5px; "
                          "color: %6; }")
        .arg(QLatin1String(type), SettingsStyle::raised().name(QColor::HexArgb),
             SettingsStyle::border().name(QColor::HexArgb))
        .arg(radius)
        .arg(padding)
        .arg(SettingsStyle::primary().name(QColor::HexArgb));
}

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

QColor orange()
{
    return QColor(255, 149, 0);
}

} // namespace

// MARK: Review sheet

QString FeedbackDiagnosticReview::sizeText(const FeedbackDiagnosticReport& report)
{
    // Bytes are counted in UTF-8, not in QString's UTF-16 units: ten ASCII letters and one "é"
    // make 12 bytes, though QString::size() says 11.
    return QString::number(report.eventCount) + QStringLiteral(" app events \u00b7 ") +
           QString::number(report.text.toUtf8().size()) + QStringLiteral(" bytes");
}

// Size line and text are filled once, from the report the model holds now; the dialog does not
// listen to the model's changes. The model must outlive the dialog, whose buttons call into it.
FeedbackDiagnosticReview::FeedbackDiagnosticReview(FeedbackModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("FeedbackDiagnosticReview"));
    setWindowTitle(QStringLiteral("Review diagnostic attachment"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(width, height);
    SettingsStyle::apply(this);
    setAutoFillBackground(true);
    // Copied after apply() so that only the window colour is replaced and the rest of the palette
    // stays.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, SettingsStyle::canvas());
    setPalette(ground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    const std::optional<FeedbackDiagnosticReport>& report = model.report();
    // Without a report, this stretch and the one after the buttons centre the title and the
    // buttons; with one, the text field takes the spare height instead.
    if (!report)
        column->addStretch(1);
    column->addWidget(settingsLabel(QStringLiteral("Review diagnostic attachment"), 20, QFont::Medium,
                                    SettingsStyle::primary(), this));
    if (report) {
        m_size = settingsLabel(sizeText(*report), 11, QFont::Normal, SettingsStyle::secondary(), this);
        column->addWidget(m_size);
        m_text = new QPlainTextEdit(report->text, this);
        m_text->setObjectName(QStringLiteral("FeedbackDiagnosticReview.report"));
        m_text->setReadOnly(true);
        // Set after setReadOnly(), which resets these flags; in the other order, selecting by
        // keyboard would be lost.
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setFont(monospaced(11));
        m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Removes the hairline but keeps fill, radius and padding. The search text must match what
        // fieldStyle() writes, character for character; if the border there changes, nothing is
        // replaced and the hairline stays.
        m_text->setStyleSheet(fieldStyle("QPlainTextEdit", 8, 12).replace(
            QStringLiteral("border: 1px solid ") + SettingsStyle::border().name(QColor::HexArgb),
            QStringLiteral("border: none")));
        column->addWidget(m_text, 1);
    }
    auto* buttons = new QHBoxLayout;
    m_export = new QPushButton(QStringLiteral("Export attachment…"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_use = new QPushButton(QStringLiteral("Use this attachment"), this);
    // Return means approval here. Buttons in a dialog are auto-default and would take Return over
    // once focused, so the other two give that up.
    m_use->setDefault(true);
    m_export->setAutoDefault(false);
    m_close->setAutoDefault(false);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_use);
    column->addLayout(buttons);
    if (!report)
        column->addStretch(1);

    connect(m_export, &QPushButton::clicked, this, [this] {
        // Read again at the click; with no report the button does nothing.
        if (const std::optional<FeedbackDiagnosticReport>& shown = m_model.report())
            m_model.delivery().exportFile(shown->text, FeedbackModel::diagnosticsFileName);
    });
    // The button does not close the dialog itself: it clears the model's flag, and
    // FeedbackView::follow() closes the dialog when it finds the flag cleared.
    connect(m_close, &QPushButton::clicked, this, [this] { m_model.setShowingReview(false); });
    connect(m_use, &QPushButton::clicked, this, [this] { m_model.approveReport(); });
    // Any other dismissal (Escape, the window's close) is a close without approval.
    connect(this, &QDialog::rejected, this, [this] { m_model.setShowingReview(false); });
}

// MARK: Page

void FeedbackView::registerPage(SettingsPageRegistry& pages, FeedbackDiagnostics& diagnostics, Pasteboard* pasteboard)
{
    // The factory runs whenever a page is wanted and holds a plain reference and a plain pointer,
    // so diagnostics and pasteboard must still exist at that time.
    pages.add(SettingsPage::feedback,
              [&diagnostics, pasteboard](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
                  // A page may outlive the diagnostics, so its generator holds a QPointer, which
                  // turns null when they are destroyed.
                  FeedbackModel::Generator generator = [diagnostics = QPointer<FeedbackDiagnostics>(&diagnostics)](
                                                           FeedbackDiagnostics::Done done) {
                      if (!diagnostics) {
                          // done is still answered, before the generator returns, so the caller is
                          // not left waiting; the null token says there is no work to cancel.
                          done(FeedbackReportOutcome::cancellation());
                          return std::shared_ptr<TaskCancellation>();
                      }
                      return diagnostics->generate(std::move(done));
                  };
                  return new FeedbackView(std::move(generator), FeedbackDelivery::Options{}, pasteboard,
                                          *request.services.appearance, request.store.isPreview(), parent);
              });
}

QString FeedbackView::counterText(const QString& message)
{
    return QString::number(feedbackCharacterCount(message)) + QStringLiteral(" / ") +
           QString::number(FeedbackDraft::maximumMessageLength);
}

FeedbackView::FeedbackView(FeedbackModel::Generator generator, FeedbackDelivery::Options delivery,
                           Pasteboard* pasteboard, SystemAppearance& appearance, bool preview, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("FeedbackView"));
    // The options carry only a raw pointer, so the view keeps ownership of a panel it makes
    // itself. This has to come before the options are moved into the model below.
    if (!delivery.savePanel) {
        m_ownSavePanel = std::make_unique<FeedbackFileDialogSavePanel>(this);
        delivery.savePanel = m_ownSavePanel.get();
    }
    m_model = std::make_unique<FeedbackModel>(std::move(generator), std::move(delivery), pasteboard);

    QVBoxLayout* column = prepareSettingsPage(this, QStringLiteral("FeedbackView.content"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->setSpacing(18);
    // The layout's parent is the page's content widget; everything below is parented to it or to a
    // section inside it.
    QWidget* content = column->parentWidget();
    // Disabling the parent is enough for a preview: Qt keeps children of a disabled widget
    // disabled even when follow() calls setEnabled(true) on them.
    content->setEnabled(!preview);

    column->addWidget(settingsLabel(QStringLiteral("Share a suggestion or tell us what happened."), 13, QFont::Normal,
                                    SettingsStyle::secondary(), content));

    // Your message
    auto* message = new SettingsSection(QStringLiteral("Your message"), content);
    auto* recipientBlock = new QVBoxLayout;
    recipientBlock->setSpacing(7);
    recipientBlock->addWidget(
        settingsLabel(QStringLiteral("Send to · Required"), 12, QFont::Medium, SettingsStyle::primary(), message));
    m_recipient = new QLineEdit(message);
    m_recipient->setObjectName(QStringLiteral("FeedbackView.recipient"));
    m_recipient->setPlaceholderText(QStringLiteral("Recipient email address"));
    m_recipient->setAccessibleName(QStringLiteral("Send to, required email address"));
    m_recipient->setStyleSheet(fieldStyle("QLineEdit", 7, 10));
    recipientBlock->addWidget(m_recipient);
    m_recipientError = settingsLabel(QStringLiteral("Enter one complete email address."), 11, QFont::Normal,
                                     orange(), message);
    recipientBlock->addWidget(m_recipientError);
    message->addContent(recipientBlock);

    auto* messageBlock = new QVBoxLayout;
    messageBlock->setSpacing(7);
    auto* messageHeader = new QHBoxLayout;
    messageHeader->addWidget(settingsLabel(QStringLiteral("Feedback"), 12, QFont::Medium, SettingsStyle::primary(),
                                           message));
    messageHeader->addStretch(1);
    m_counter = settingsLabel(counterText(QString()), 10, QFont::Normal, SettingsStyle::muted(), message);
    m_counter->setObjectName(QStringLiteral("FeedbackView.counter"));
    // Replaces the label's font so that the counter does not shift as its digits change.
    m_counter->setFont(monospaced(10));
    messageHeader->addWidget(m_counter);
    messageBlock->addLayout(messageHeader);
    m_message = new QPlainTextEdit(message);
    m_message->setObjectName(QStringLiteral("FeedbackView.message"));
    m_message->setAccessibleName(QStringLiteral("Feedback message"));
    m_message->setFont(systemFont(13));
    m_message->setFixedHeight(160);
    m_message->setStyleSheet(fieldStyle("QPlainTextEdit", 8, 8));
    messageBlock->addWidget(m_message);
    message->addContent(messageBlock);

    m_website = new QCheckBox(QStringLiteral("Allow my feedback on the PierLane website"), message);
    message->addContent(m_website);
    message->addContent(settingsCaption(
        QStringLiteral("Your choice is included in the email. Diagnostic logs are excluded from this permission."),
        message));
    column->addWidget(message);

    // Diagnostic attachment
    auto* attachment = new SettingsSection(QStringLiteral("Diagnostic attachment"), content);
    m_diagnostics = new QCheckBox(QStringLiteral("Include recent app diagnostics"), attachment);
    attachment->addContent(m_diagnostics);
    attachment->addContent(settingsCaption(QStringLiteral("App and system versions, plus up to 120 recent app events "
                                                          "with event details removed. Review the exact attachment "
                                                          "first."),
                                           attachment));
    // A widget rather than a bare layout, so follow() can hide spinner, state and button with one
    // call.
    m_reviewRow = new QWidget(attachment);
    auto* reviewLayout = new QHBoxLayout(m_reviewRow);
    reviewLayout->setContentsMargins(0, 0, 0, 0);
    reviewLayout->setSpacing(10);
    m_spinner = new ActivitySpinner(appearance, m_reviewRow);
    reviewLayout->addWidget(m_spinner);
    auto* reviewState = new QHBoxLayout;
    reviewState->setSpacing(6);
    m_reviewSymbol = new QLabel(m_reviewRow);
    m_reviewSymbol->setFixedSize(16, 16);
    m_reviewSymbol->setAlignment(Qt::AlignCenter);
    reviewState->addWidget(m_reviewSymbol);
    m_reviewLabel = new QLabel(m_reviewRow);
    m_reviewLabel->setTextFormat(Qt::PlainText);
    reviewState->addWidget(m_reviewLabel);
    reviewLayout->addLayout(reviewState);
    reviewLayout->addStretch(1);
    m_reviewButton = new QPushButton(QStringLiteral("Review attachment"), m_reviewRow);
    reviewLayout->addWidget(m_reviewButton);
    attachment->addContent(m_reviewRow);
    column->addWidget(attachment);

    // Delivery
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_compose = new QPushButton(SymbolCatalog::icon(QStringLiteral("envelope"), SettingsStyle::primary()),
                                QStringLiteral("Compose Email"), content);
    m_compose->setDefault(true);
    m_copy = new QPushButton(QStringLiteral("Copy message"), content);
    m_export = new QPushButton(QStringLiteral("Export…"), content);
    buttons->addWidget(m_compose);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(settingsCaption(QStringLiteral("Your mail program opens a draft for you to review and send."), content));
    m_status = settingsLabel(QString(), 12, QFont::Normal, SettingsStyle::secondary(), content);
    m_status->setObjectName(QStringLiteral("FeedbackView.status"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    column->addStretch(1);

    // textEdited is emitted for the user's edits only, so the setText() in follow() does not come
    // back to the model. QPlainTextEdit has no such signal, which is why follow() blocks signals
    // around its own change there.
    connect(m_recipient, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setRecipient(text); });
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { m_model->setMessage(m_message->toPlainText()); });
    connect(m_website, &QCheckBox::toggled, this, [this](bool on) { m_model->setAllowWebsiteUse(on); });
    connect(m_diagnostics, &QCheckBox::toggled, this, [this](bool on) { m_model->setIncludeDiagnostics(on); });
    connect(m_reviewButton, &QPushButton::clicked, this, [this] { m_model->reviewDiagnostics(); });
    connect(m_compose, &QPushButton::clicked, this, [this] { m_model->compose(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_model->copyMessage(); });
    connect(m_export, &QPushButton::clicked, this, &FeedbackView::exportDraft);
    connect(m_model.get(), &FeedbackModel::changed, this, &FeedbackView::follow);
    // No change has been signalled yet, so this first run sets the initial visibility, labels and
    // enabled states.
    follow();
}

// As a child, the sheet would otherwise be deleted by the QWidget destructor, which runs after
// this class's members, the model among them, are gone. Deleting a null pointer is harmless when
// no sheet is open.
FeedbackView::~FeedbackView()
{
    // The sheet reads the model: it goes first.
    delete m_review;
}

void FeedbackView::exportDraft()
{
    // follow() disables the button in these cases too; checked here as well, so that no call
    // exports a draft without a message or with an attachment that is not ready.
    if (!m_model->hasMessage() || !m_model->attachmentReady())
        return;
    m_model->delivery().exportFile(m_model->draft().exportText(), FeedbackModel::feedbackFileName);
}

// Runs after each change of the model and may run again with nothing new. Inputs are written only
// when they differ, which keeps the cursor in place and ends the round trip from widget to model
// and back.
void FeedbackView::follow()
{
    const FeedbackModel& model = *m_model;
    if (m_recipient->text() != model.recipient())
        m_recipient->setText(model.recipient());
    // An empty field shows no error, although an address is required: the hint waits until
    // something has been entered.
    m_recipientError->setVisible(!model.recipient().isEmpty() && !FeedbackDraft::validRecipient(model.recipient()));
    if (m_message->toPlainText() != model.message()) {
        // The model cut the text: show what it kept, the cursor at its end.
        const QSignalBlocker blocker(m_message);
        // Unblocked, this would emit textChanged and call setMessage() from inside follow().
        m_message->setPlainText(model.message());
        m_message->moveCursor(QTextCursor::End);
    }
    m_counter->setText(counterText(model.message()));
    // setChecked() emits toggled, which hands the model the value it already holds; an equal state
    // skips even that.
    if (m_website->isChecked() != model.allowWebsiteUse())
        m_website->setChecked(model.allowWebsiteUse());
    if (m_diagnostics->isChecked() != model.includeDiagnostics())
        m_diagnostics->setChecked(model.includeDiagnostics());
    m_diagnostics->setEnabled(!model.busy());

    m_reviewRow->setVisible(model.includeDiagnostics());
    m_spinner->setVisible(model.busy());
    const bool reviewed = model.reportReviewed();
    const QColor ink = reviewed ? SettingsStyle::primary() : SettingsStyle::secondary();
    // Drawn for the screen's current pixel ratio, so the symbol stays sharp on a high-density
    // display.
    m_reviewSymbol->setPixmap(SymbolCatalog::pixmap(
        reviewed ? QStringLiteral("checkmark.circle") : QStringLiteral("doc.text.magnifyingglass"), 14, ink,
        devicePixelRatioF()));
    m_reviewLabel->setText(reviewed ? QStringLiteral("Reviewed and ready") : QStringLiteral("Review required"));
    QPalette labelInk = m_reviewLabel->palette();
    labelInk.setColor(QPalette::WindowText, ink);
    m_reviewLabel->setPalette(labelInk);
    m_reviewButton->setEnabled(!model.busy());

    m_compose->setEnabled(model.canCompose());
    // Copying does not depend on the attachment: with a message, no work running and
    // attachmentReady() false, Copy is enabled and Export is not.
    m_copy->setEnabled(model.hasMessage() && !model.busy());
    m_export->setEnabled(model.hasMessage() && model.attachmentReady() && !model.busy());

    m_status->setVisible(model.status().has_value());
    m_status->setText(model.status().value_or(QString()));

    // Comparing the flag with the sheet makes each change act once: while the sheet is up, further
    // runs neither open a second one nor touch the first. open() returns at once, so follow() does
    // not wait for the user.
    if (model.showingReview() && !m_review) {
        m_review = new FeedbackDiagnosticReview(*m_model, this);
        m_review->setAttribute(Qt::WA_DeleteOnClose);
        m_review->open();
    } else if (!model.showingReview() && m_review) {
        FeedbackDiagnosticReview* review = m_review;
        // Cleared before closing, so that a nested run of follow() finds no sheet to close again.
        m_review = nullptr;
        // Closing a visible QDialog rejects it; without the block, the rejected handler would call
        // setShowingReview(false) once more. WA_DeleteOnClose then frees the dialog.
        review->blockSignals(true);
        review->close();
    }
}

} // namespace pierlane
