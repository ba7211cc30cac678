/*
 * Builds the three faces of the recorder window once and afterwards only switches between them, so
 * their widgets live as long as the view. Signals from the session and the editor all end in
 * refresh(), which reads both again and sets the face, the status texts and the error row from
 * what it finds. The session, the editor and the appearance are fixed in the constructor and
 * shared with the child widgets. captureOverflow() answers the window's question about size from
 * layout hints and changes nothing.
 */
#include "recorder/window/RecorderView.h"

#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModel.h"
#include "platform/SystemAppearance.h"
#include "recorder/editor/RecorderFocusNavigation.h"
#include "recorder/editor/RecorderImportButton.h"
#include "recorder/editor/RecorderProjectActions.h"
#include "recorder/editor/VideoEditView.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "recorder/window/RecorderCaptureControls.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

// A fixed white at 55 % opacity, not taken from the appearance: it counts on a dark background
// behind the status face and the error row.
const QColor statusSecondaryInk = QColor::fromRgbF(1, 1, 1, 0.55f);

QLabel* statusLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary = false)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, statusSecondaryInk);
        label->setPalette(palette);
    }
    return label;
}

// Digits of equal width keep the countdown and the elapsed time from shifting sideways as they
// change.
QFont digits(double points)
{
    // The system font's digits are of one width already.
    return NativeTypography::systemFont(points, QFont::Light);
}

} // namespace

RecorderView::RecorderView(const RecorderWindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    // Both are dereferenced from here on without another check.
    Q_ASSERT(m_services.session && m_services.editor);
    // A caller without an appearance gets one owned by the view. It is written back into the
    // services copy before any child is built, because the children below take it from there, some
    // by reference.
    if (!m_services.appearance) {
        m_ownAppearance = std::make_unique<SystemAppearance>();
        m_services.appearance = m_ownAppearance.get();
    }
    setObjectName(QStringLiteral("recorder.root"));
    setFont(NativeTypography::systemFont(13));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_faces = new QStackedWidget(this);
    root->addWidget(m_faces, 1);

    // The take's status.
    m_status = new QWidget(m_faces);
    m_status->setObjectName(QStringLiteral("recorder.status"));
    auto* status = new QVBoxLayout(m_status);
    status->setContentsMargins(32, 32, 32, 32);
    status->setSpacing(16);
    // Works together with the stretch at the end of the column: hidden labels take no room, so
    // whichever texts are showing stay centred vertically.
    status->addStretch(1);
    m_countdown = statusLabel(QString(), digits(72), m_status);
    m_countdown->setObjectName(QStringLiteral("recorder.status.countdown"));
    status->addWidget(m_countdown);
    m_countdownText = statusLabel(QStringLiteral("Recording starts in a moment"), RecorderStyle::heading(), m_status);
    status->addWidget(m_countdownText);
    m_recordingRow = new QWidget(m_status);
    {
        auto* row = new QHBoxLayout(m_recordingRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addStretch(1);
        auto* dot = new QLabel(m_recordingRow);
        dot->setFixedSize(8, 8);
        // A radius of 4 is half the label's side of 8, which turns the square into a round dot.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(RecorderStyle::recording().name()));
        dot->setAccessibleName(QString());
        row->addWidget(dot);
        m_elapsed = statusLabel(QString(), digits(40), m_recordingRow);
        m_elapsed->setObjectName(QStringLiteral("recorder.status.elapsed"));
        row->addWidget(m_elapsed);
        row->addStretch(1);
    }
    status->addWidget(m_recordingRow);
    m_recordingText = statusLabel(QStringLiteral("Recording"), RecorderStyle::heading(), m_status);
    status->addWidget(m_recordingText);
    m_recordingHint = statusLabel(QString(), NativeTypography::systemFont(13), m_status, true);
    m_recordingHint->setObjectName(QStringLiteral("recorder.status.hint"));
    m_recordingHint->setWordWrap(true);
    status->addWidget(m_recordingHint);
    m_progress = new QProgressBar(m_status);
    m_progress->setObjectName(QStringLiteral("recorder.status.progress"));
    // A range from 0 to 0 puts the bar into Qt's busy state, an endless movement without a
    // fraction; no value is ever set on it here.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(160);
    status->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_statusText = statusLabel(QString(), NativeTypography::systemFont(13), m_status, true);
    m_statusText->setObjectName(QStringLiteral("recorder.status.text"));
    m_statusText->setWordWrap(true);
    status->addWidget(m_statusText);
    // Held in a local only, since refresh() never changes it: the line shows in each phase the
    // status face covers.
    auto* always = statusLabel(QStringLiteral("Stop and save from the floating controls or this window."),
                         RecorderStyle::caption(), m_status, true);
    always->setWordWrap(true);
    status->addWidget(always);
    status->addStretch(1);
    m_faces->addWidget(m_status);

    // The capture controls, the import button and the project actions,
    // scrolling, at most 420 points wide.
    auto* scroll = new QScrollArea(m_faces);
    scroll->setObjectName(QStringLiteral("recorder.captureFace"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_captureFace = scroll;
    auto* captureContent = new QWidget(scroll);
    captureContent->setAutoFillBackground(false);
    auto* centred = new QHBoxLayout(captureContent);
    centred->setContentsMargins(20, 20, 20, 20);
    auto* column = new QWidget(captureContent);
    // The 420 include the margin of 20 on either side of the row, which leaves 380 for the column
    // itself.
    column->setMaximumWidth(420 - 40);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    // Copied to a local so that the lambda below captures the editor's pointer alone and not the
    // view.
    VideoEditModel* editor = m_services.editor;
    m_capture = new RecorderCaptureControls(m_services, [editor] { return editor->isBusy(); }, column);
    stack->addWidget(m_capture);
    stack->addWidget(new RecorderImportButton(*editor, m_services.panels, *m_services.appearance, column));
    stack->addWidget(new RecorderProjectActions(*editor, *m_services.appearance, column));
    stack->addStretch(1);
    centred->addStretch(1);
    // A stretch of 100 against 1 on each side gives the column nearly the whole width of a narrow
    // view. Once it reaches its maximum of 380, the two outer stretches share the rest equally and
    // centre it.
    centred->addWidget(column, 100);
    centred->addStretch(1);
    scroll->setWidget(captureContent);
    scroll->viewport()->setAutoFillBackground(false);
    m_faces->addWidget(scroll);

    // The editor with the focus navigation under it.
    m_editorFace = new QWidget(m_faces);
    m_editorFace->setObjectName(QStringLiteral("recorder.editorFace"));
    auto* editing = new QVBoxLayout(m_editorFace);
    editing->setContentsMargins(0, 0, 0, 0);
    editing->setSpacing(0);
    m_editor = new VideoEditView(*m_services.editor, true, m_services.appearance, m_editorFace);
    m_editor->setProperty("nativeToolSurface", true);
    editing->addWidget(m_editor, 1);
    editing->addWidget(new RecorderFocusNavigation(*m_services.editor, *m_services.appearance, m_editorFace));
    m_faces->addWidget(m_editorFace);

    // The session's last error.
    m_errorRow = new QWidget(this);
    // Sits in the root column and not in the stack, so changing the face does not touch it. While
    // it shows, it takes its height from the faces.
    m_errorRow->setObjectName(QStringLiteral("recorder.error"));
    {
        auto* column = new QVBoxLayout(m_errorRow);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* divider = new QFrame(m_errorRow);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(8);
        auto* symbol = new QLabel(m_errorRow);
        symbol->setPixmap(
            SymbolCatalog::icon(QStringLiteral("exclamationmark.triangle"), statusSecondaryInk, 11).pixmap(11, 11));
        row->addWidget(symbol, 0, Qt::AlignTop);
        m_error = new QLabel(m_errorRow);
        m_error->setObjectName(QStringLiteral("recorder.error.text"));
        m_error->setFont(RecorderStyle::caption());
        m_error->setWordWrap(true);
        m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette palette = m_error->palette();
        palette.setColor(QPalette::WindowText, statusSecondaryInk);
        m_error->setPalette(palette);
        row->addWidget(m_error, 1);
        column->addLayout(row);
    }
    root->addWidget(m_errorRow);

    // refresh() takes nothing from the signals and reads the current state instead, so their order
    // does not matter and two signals for one change only repeat the same result.
    connect(m_services.session, &RecordingSession::changed, this, &RecorderView::refresh);
    connect(m_services.session, &RecordingSession::phaseChanged, this, &RecorderView::refresh);
    connect(m_services.editor, &VideoEditModel::sourceChanged, this, &RecorderView::refresh);
    // The signals report later changes only. This call picks the first face and hides the error
    // row when there is no error, which captureOverflow() relies on before the window is shown.
    refresh();
}

// Defined here because the header only forward-declares SystemAppearance, and the unique_ptr needs
// the complete type to delete it.
RecorderView::~RecorderView() = default;

int RecorderView::captureOverflow(QSize size) const
{
    // Worked out from the hints rather than from the geometry the faces
    // have now, which a hidden window has not laid out yet. The capture
    // face takes the view's whole width (once its controls fit no scroll
    // bar takes a part of it) and its height less the error row's.
    int faceHeight = size.height();
    // isHidden() asks whether the row itself was hidden. isVisible() would be false for every
    // child of a window not yet shown, and the error row's height would be left out.
    if (!m_errorRow->isHidden())
        faceHeight -= m_errorRow->hasHeightForWidth() ? m_errorRow->heightForWidth(size.width())
                                                      : m_errorRow->sizeHint().height();
    const QWidget* content = m_captureFace->widget();
    // Wrapped texts need more height the narrower the view is, so the height is asked for at the
    // given width where the layout supports that.
    const int needed =
        content->hasHeightForWidth() ? content->heightForWidth(size.width()) : content->sizeHint().height();
    // With a view 600 high and an error row of 60, the face has 540: controls needing 580 give 40,
    // controls needing 500 give 0 and not -40.
    return std::max(0, needed - faceHeight);
}

RecorderView::Face RecorderView::face() const
{
    // Read from the stack and not stored separately, so the answer cannot drift from what is
    // shown.
    if (m_faces->currentWidget() == m_status)
        return Face::status;
    return m_faces->currentWidget() == m_editorFace ? Face::editor : Face::capture;
}

QString RecorderView::recordingHint(bool hidesOverlaysForTake)
{
    return hidesOverlaysForTake
               ? QStringLiteral("Use the floating control to stop and save, or reopen Recorder.")
               : QStringLiteral("Floating controls are hidden during capture. Stop and save from this window.");
}

void RecorderView::refresh()
{
    // A busy phase is tested before the open source: a take started while a recording is open
    // still shows its status, and the editor comes back when the take is over.
    const RecordingSession& session = *m_services.session;
    if (RecordingSession::isBusy(session.phase()))
        m_faces->setCurrentWidget(m_status);
    else if (!m_services.editor->source())
        m_faces->setCurrentWidget(m_captureFace);
    else
        m_faces->setCurrentWidget(m_editorFace);

    const std::optional<int> countdown = session.countdown();
    // A countdown with a value outranks the phase. The status face therefore shows exactly one of
    // three groups: the countdown, the recording row with its hint, or the progress bar with the
    // session's status text.
    const bool recording = !countdown && session.phase() == RecordingPhase::recording;
    m_countdown->setVisible(countdown.has_value());
    m_countdownText->setVisible(countdown.has_value());
    if (countdown)
        m_countdown->setText(QString::number(*countdown));
    m_recordingRow->setVisible(recording);
    m_recordingText->setVisible(recording);
    m_recordingHint->setVisible(recording);
    if (recording) {
        m_elapsed->setText(RecorderStyle::timecode(session.elapsedSeconds()));
        m_recordingHint->setText(recordingHint(session.hidesOverlaysForTake()));
    }
    const bool other = !countdown && !recording;
    m_progress->setVisible(other);
    m_statusText->setVisible(other);
    m_statusText->setText(session.statusText());

    // The row depends on whether an error is set, not on its text. The label is emptied when the
    // error goes, so no old message stays behind in the hidden row.
    m_errorRow->setVisible(session.error().has_value());
    m_error->setText(session.error().value_or(QString()));
}

} // namespace pierlane
