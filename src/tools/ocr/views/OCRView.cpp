/*
 * Assembles the tool's main view and carries text between the editor and the model. build()
 * creates the widgets once; refresh() copies the model's state into them after each changed()
 * signal, and editorEdited() takes the user's typing the other way. m_writingEditor keeps these
 * directions apart, so text written by refresh() is not sent back as an edit. After construction
 * the source panel's visibility changes only through setShowsSource(), whether the toggle, the
 * workspace, a shortcut or Escape asks for it.
 */
#include "tools/ocr/views/OCRView.h"

#include "platform/ScreenCapturePermission.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/views/OCRSourceSidebar.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/ActivitySpinner.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DeskToolWorkspace.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/NativeTypography.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace pierlane {

namespace {

// The system's orange in the dark appearance, the colour of the error line.
const QColor errorOrange = QColor(255, 159, 10);
// The third level of text: white at a quarter.
const QColor tertiary = QColor(255, 255, 255, 64);

QWidget* horizontalRule(QWidget* parent)
{
    QWidget* line = DeskToolParts::rule(parent);
    line->setFixedHeight(1);
    return line;
}

} // namespace

OCRView::OCRView(OCRModel& model, ScreenCapturePermission& permission, std::function<void()> capture,
                 SystemAppearance& appearance, bool showsSource, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_permission(permission)
    , m_showsSource(showsSource)
{
    // Has to come first, since refresh() writes to widgets that are created in here. The capture
    // action is moved along and ends up in the sidebar.
    build(appearance, std::move(capture));
    connect(&m_model, &OCRModel::changed, this, &OCRView::refresh);
    refresh();
}

void OCRView::build(SystemAppearance& appearance, std::function<void()> capture)
{
    setFont(DeskToolStyle::body());
    DeskToolParts::setDarkSurface(this);
    m_backdrop = new DeskToolBackdrop(appearance, this);
    m_backdrop->setObjectName(QStringLiteral("backdrop"));
    // Puts the backdrop beneath its siblings. It is in no layout, so resizeEvent() has to give it
    // its size.
    m_backdrop->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The action row.
    auto* actions = new QWidget(this);
    actions->setFixedHeight(44);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    m_toggle = new DeskToolPanelToggle(appearance, QStringLiteral("Source"), m_showsSource,
                                       DeskToolWorkspace::Edge::leading, actions);
    m_toggle->setObjectName(QStringLiteral("ocr.source"));
    connect(m_toggle, &DeskToolPanelToggle::isPresentedWritten, this, &OCRView::setShowsSource);
    // Qt::META is the Super key on X11. The shortcut belongs to the view and not to the toggle,
    // and flips the current state through the same method as the toggle's signal.
    auto* toggleShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S), this);
    toggleShortcut->setContext(Qt::WindowShortcut);
    connect(toggleShortcut, &QShortcut::activated, this, [this] { setShowsSource(!m_showsSource); });
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    auto* divider = DeskToolParts::rule(actions);
    divider->setFixedSize(1, 16);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    m_title = new QLabel(QStringLiteral("Recognized text"), actions);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DeskToolStyle::heading());
    // The ignored width and the zero minimum let the title take whatever the buttons leave over
    // and shrink first in a narrow window, instead of forcing the window to stay wide.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumWidth(0);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    m_save = DeskToolParts::plainButton(QString::fromUtf8("Save\u2026"), QStringLiteral("square.and.arrow.down"), actions);
    m_save->setFont(DeskToolStyle::caption());
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_model.saveText(); });
    auto* saveShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_save);
    saveShortcut->setContext(Qt::WindowShortcut);
    connect(saveShortcut, &QShortcut::activated, this, [this] {
        // The keys obey the same condition as the button, which refresh() enables only while the
        // model has something to export.
        if (m_save->isEnabled())
            m_model.saveText();
    });
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    // The prominent button of the row: the accent fill in place of the
    // row's plain style. No shortcut.
    m_copy = new DeskToolActionButton(appearance, QStringLiteral("Copy text"), DeskToolActionStyle{true}, actions);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_model.copyText(); });
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    column->addWidget(actions);
    column->addWidget(horizontalRule(this));

    // The workspace: the editor with the source panel on its leading edge.
    m_sidebar = new OCRSourceSidebar(m_model, m_permission, std::move(capture));
    // buildEditor() runs while these arguments are evaluated, so m_editor and the placeholder
    // labels exist only from here on. The sidebar is made without a parent and handed to the
    // workspace together with the editor area.
    m_workspace = new DeskToolWorkspace(appearance, m_showsSource, DeskToolWorkspace::Edge::leading, panelWidth,
                                        minimumContentWidth, true, buildEditor(), m_sidebar, this);
    connect(m_workspace, &DeskToolWorkspace::panelPresentedWritten, this, &OCRView::setShowsSource);
    column->addWidget(m_workspace, 1);
    column->addWidget(horizontalRule(this));
    column->addWidget(buildStatusArea(appearance));

    // Escape where no control takes it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &OCRView::exitCommand);
}

QWidget* OCRView::buildEditor()
{
    m_editorArea = new DeskToolParts::FilledArea(DeskToolStyle::canvas(), 0, nullptr);
    auto* stack = new QVBoxLayout(m_editorArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_editor = new QTextEdit(m_editorArea);
    // Text pasted with formatting arrives plain, which suits an editor whose content is exchanged
    // with the model as plain text.
    m_editor->setAcceptRichText(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setAutoFillBackground(false);
    m_editor->viewport()->setAutoFillBackground(false);
    const QFont font = NativeTypography::systemFont(15);
    m_editor->setFont(font);
    m_editor->document()->setDefaultFont(font);
    m_editor->document()->setDocumentMargin(20);
    m_editor->setAccessibleName(QStringLiteral("Recognized text, editable"));
    // Tab moves on to the next control instead of inserting a tab character, so the keyboard can
    // leave the editor.
    m_editor->setTabChangesFocus(true);
    DeskToolParts::setThinScrollBar(m_editor->verticalScrollBar(), QColor(255, 255, 255, 64));
    // This signal also fires for text that refresh() writes; editorEdited() tells the two apart by
    // m_writingEditor.
    connect(m_editor, &QTextEdit::textChanged, this, &OCRView::editorEdited);
    stack->addWidget(m_editor);

    // Over the editor while there is no text; clicks go through to it.
    m_placeholder = new QWidget(m_editorArea);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text here only decorates the empty editor, which carries an accessible name of its own.
    hideFromAccessibility(m_placeholder);
    auto* lines = new QVBoxLayout(m_placeholder);
    lines->setContentsMargins(24, 24, 24, 24);
    lines->setSpacing(12);
    // This stretch and the equal one at the end centre the symbol and the two labels vertically.
    lines->addStretch(1);
    auto* symbol = new NativeSymbol(QStringLiteral("text.viewfinder"), 30, QFont::Light, m_placeholder);
    DeskToolParts::setTextColour(symbol, tertiary);
    lines->addWidget(symbol, 0, Qt::AlignHCenter);
    m_placeholderTitle = new QLabel(m_placeholder);
    m_placeholderTitle->setTextFormat(Qt::PlainText);
    m_placeholderTitle->setFont(DeskToolStyle::title());
    m_placeholderTitle->setAlignment(Qt::AlignHCenter);
    m_placeholderTitle->setWordWrap(true);
    lines->addWidget(m_placeholderTitle);
    m_placeholderLine = new QLabel(m_placeholder);
    m_placeholderLine->setTextFormat(Qt::PlainText);
    m_placeholderLine->setFont(DeskToolStyle::body());
    m_placeholderLine->setAlignment(Qt::AlignHCenter);
    m_placeholderLine->setWordWrap(true);
    DeskToolParts::setTextColour(m_placeholderLine, DeskToolStyle::secondary());
    lines->addWidget(m_placeholderLine);
    lines->addStretch(1);
    // The placeholder is not part of the stack layout, as it has to overlap the editor. Its size
    // comes from eventFilter(), which needs the area's resize events.
    m_editorArea->installEventFilter(this);
    return m_editorArea;
}

QWidget* OCRView::buildStatusArea(SystemAppearance& appearance)
{
    auto* area = new QWidget(this);
    area->setFont(DeskToolStyle::caption());
    // With this policy the size hint is also the least height, so the workspace above, which has
    // the stretch, cannot squeeze the status lines.
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(16, 9, 16, 9);
    column->setSpacing(6);

    m_errorRow = new QWidget(area);
    DeskToolParts::setTextColour(m_errorRow, errorOrange);
    auto* errorLine = new QHBoxLayout(m_errorRow);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(6);
    errorLine->addWidget(new NativeSymbol(QStringLiteral("exclamationmark.triangle"), 12, QFont::Normal, m_errorRow),
                         0, Qt::AlignTop);
    m_error = DeskToolParts::wrappingLabel(QString(), m_errorRow);
    // Lets the user select the error text and copy it, with the mouse or the keyboard.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    errorLine->addWidget(m_error, 1);
    column->addWidget(m_errorRow);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_progress = new ActivitySpinner(appearance, area);
    m_progress->setFixedSize(14, 14);
    DeskToolParts::setTextColour(m_progress, DeskToolStyle::secondary());
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
    m_message = DeskToolParts::wrappingLabel(QString(), area);
    DeskToolParts::setTextColour(m_message, DeskToolStyle::secondary());
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    m_cancel = DeskToolParts::plainButton(QStringLiteral("Cancel"), QString(), area);
    m_cancel->setFont(DeskToolStyle::caption());
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancel(); });
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return area;
}

void OCRView::setShowsSource(bool shows)
{
    // Also ends feedback: the new value is stored before the toggle and the workspace are told, so
    // if either reports it back, the second call stops here.
    if (m_showsSource == shows)
        return;
    m_showsSource = shows;
    m_toggle->setPresented(shows);
    m_workspace->setPanelPresented(shows);
    // Comes last, so listeners find the toggle and the workspace already updated.
    emit showsSourceChanged(shows);
}

void OCRView::exitCommand()
{
    // One press does one thing: it cancels running work, and only a press while idle closes the
    // source panel. It never opens the panel, and does nothing when idle with the panel closed.
    if (m_model.isBusy())
        m_model.cancel();
    else
        setShowsSource(false);
}

void OCRView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
}

bool OCRView::eventFilter(QObject* watched, QEvent* event)
{
    // The placeholder lies over the whole editor area.
    if (watched == m_editorArea && event->type() == QEvent::Resize)
        m_placeholder->setGeometry(m_editorArea->rect());
    // The filter only observes. Passing the event on lets the area handle its own resize, which
    // its layout depends on.
    return QWidget::eventFilter(watched, event);
}

void OCRView::editorEdited()
{
    // Set while refresh() replaces the text. Without this check, content coming from the model
    // would be taken for typing and sent back to it.
    if (m_writingEditor)
        return;
    const QString text = m_editor->toPlainText();
    // textChanged also fires when only formatting changes, so the model is written to only if the
    // characters differ.
    if (text != m_model.text())
        m_model.setText(text);
}

void OCRView::applyLineSpacing()
{
    // Six points between lines, kept by every block the user adds.
    QTextCursor cursor(m_editor->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(6, QTextBlockFormat::LineDistanceHeight);
    // Merging sets the line height alone and leaves the other properties of each block as they
    // are.
    cursor.mergeBlockFormat(format);
}

void OCRView::refresh()
{
    const QString text = m_model.text();
    // Rewriting the editor would reset the cursor and the undo history. After ordinary typing the
    // model already holds the same text, so a refresh that follows leaves the editor untouched.
    if (m_editor->toPlainText() != text) {
        // The flag spans both calls, because setPlainText() and the block formatting can each
        // raise textChanged. The spacing is applied again every time, since setPlainText() builds
        // new blocks.
        m_writingEditor = true;
        m_editor->setPlainText(text);
        applyLineSpacing();
        m_writingEditor = false;
    }
    const bool busy = m_model.isBusy();
    // No typing while work is running, so the user's edits cannot mix with a result about to
    // arrive.
    m_editor->setEnabled(!busy);
    const bool result = m_model.hasResult();
    // Visibility depends on the text alone, the wording on hasResult(). Empty text after a
    // recognition reads "No text found", empty text before one shows the invitation, and a single
    // character hides both.
    m_placeholder->setVisible(text.isEmpty());
    m_placeholderTitle->setText(result ? QStringLiteral("No text found") : QStringLiteral("Turn an image into text"));
    m_placeholderLine->setText(result ? QStringLiteral("Try an image with clearer text.")
                                      : QStringLiteral("Choose an image or capture a region to start."));
    const bool exportable = m_model.canExport();
    m_save->setEnabled(exportable);
    m_copy->setEnabled(exportable);
    const std::optional<QString> error = m_model.error();
    m_error->setText(error.value_or(QString()));
    m_errorRow->setVisible(error.has_value());
    m_message->setText(m_model.message());
    m_progress->setVisible(busy);
    // While saving, the spinner runs but no Cancel button is offered; during other work both are
    // shown.
    m_cancel->setVisible(busy && !m_model.isSaving());
}

} // namespace pierlane
