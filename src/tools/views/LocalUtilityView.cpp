/*
 * Presents the checksum, Base64 and timestamp tools over one LocalUtilityModel. build() makes the
 * widgets once; after that the controls only call the model, and refresh() copies the model's
 * state back into them, on its changed signal or straight after an edit. The model may refuse an
 * edit, so refresh() compares texts and writes the model's one back with signals blocked. The
 * arrangement of the panes is separate: the event filter watches the work area's size and calls
 * layoutWorkArea(). The same filter turns the run keys in the editor into a run.
 */
#include "tools/views/LocalUtilityView.h"

#include "platform/Pasteboard.h"
#include "tools/desk/LocalUtilityModel.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DeskToolTabs.h"
#include "widgets/kit/DisclosureGroup.h"
#include "widgets/kit/InkWashButtonLook.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/NativeTypography.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>

namespace pierlane {

namespace {

// The wording that differs between tools, in the order in which texts() fills it, so a new member
// has to go into each of its lists. An editorHeight of 0 stands for a tool without an editor.
struct ToolTexts {
    QString tab, description, run, heading, editorLabel, detail2, detail3;
    int editorHeight;
};

ToolTexts texts(LocalUtilityTool tool)
{
    switch (tool) {
    case LocalUtilityTool::checksum:
        return {QStringLiteral("Checksum"), QStringLiteral("Calculate SHA-256 and optionally compare an expected checksum."),
            QStringLiteral("Calculate SHA-256"), {}, {},
            QStringLiteral("SHA-256 of one local file. Optionally compare an expected digest."),
            QStringLiteral("One local file, up to 256 MiB."), 0};
    case LocalUtilityTool::base64:
        return {QStringLiteral("Base64"), QStringLiteral("Decode Base64 into readable UTF-8 text."),
            QStringLiteral("Decode text"), QStringLiteral("Base64 input"), QStringLiteral("Base64 input"),
            QStringLiteral("Decode standard, padded Base64 into UTF-8 text. Whitespace is ignored."),
            QStringLiteral("Input accepts up to 256 KiB of UTF-8 text."), 132};
    case LocalUtilityTool::timestamp:
        return {QStringLiteral("Timestamp"), QStringLiteral("Convert Unix time or ISO 8601 into UTC."),
            QStringLiteral("Convert timestamp"), QStringLiteral("Timestamp"), QStringLiteral("Timestamp input"),
            QString::fromUtf8("Convert Unix time and ISO 8601. Results use UTC; years 1900\u20139999, millisecond precision."),
            QStringLiteral("Input accepts up to 256 KiB of UTF-8 text."), 76};
    }
    // Only a value outside the three tools gets here. It yields blank texts and height 0, which
    // leaves the editor's height alone.
    return {};
}

using DeskToolParts::FilledArea;
using DeskToolParts::rule;
using DeskToolParts::setTextColour;
using DeskToolParts::setThinScrollBar;
using DeskToolParts::wrappingLabel;

// The fields the user types into sit dark in the dark window: their text is
// the window's light primary ink, so their base must be the inset fill, not
// the desktop style's light one, or what is typed cannot be seen.
void setInsetField(QWidget* field)
{
    // Works on a copy of the field's own palette, so the roles not named here, the text colour
    // among them, stay as they were.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, DeskToolStyle::inset());
    palette.setColor(QPalette::PlaceholderText, DeskToolStyle::secondary());
    field->setPalette(palette);
}

CompanionButton* plainButton(const QString& title, QWidget* parent)
{
    return DeskToolParts::plainButton(title, QString(), parent);
}

QFont monospaced(double size)
{
    return NativeTypography::sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
}

} // namespace

// The model is held by reference and must outlive the view. The two callbacks may be empty; their
// buttons then do nothing.
LocalUtilityView::LocalUtilityView(LocalUtilityModel& model, SystemAppearance& appearance, Pasteboard& pasteboard,
    std::function<void()> chooseFile, std::function<void()> save, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_pasteboard(pasteboard)
    , m_chooseFile(std::move(chooseFile))
    , m_save(std::move(save))
{
    // build() has to come first, since refresh() writes to the widgets it makes. The closing
    // refresh() fills in the texts that build() leaves blank, without waiting for the model's
    // first change.
    build();
    connect(&m_model, &LocalUtilityModel::changed, this, &LocalUtilityView::refresh);
    refresh();
}

// The default locale groups the digits: 262144 reads "262,144 bytes" in an English one.
QString LocalUtilityView::byteCounterText(qsizetype bytes)
{
    return QLocale().toString(qlonglong(bytes)) + QStringLiteral(" bytes");
}

void LocalUtilityView::build()
{
    setTextColour(this, DeskToolStyle::primary());
    setFont(DeskToolStyle::body());
    // The backdrop is in no layout. It is lowered beneath its siblings, and resizeEvent() finds it
    // by its object name to give it the view's size.
    auto* backdrop = new DeskToolBackdrop(m_appearance, this);
    backdrop->lower();
    backdrop->setObjectName(QStringLiteral("backdrop"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header bar.
    auto* header = new QWidget(this);
    header->setFixedHeight(44);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(16);
    // A tab's index is the tool's position in allCases(). The click handler goes from index to
    // tool with at(), refresh() goes back with indexOf(), so the titles must be listed in that
    // same order.
    QStringList titles;
    for (LocalUtilityTool tool : LocalUtilityTools::allCases())
        titles << texts(tool).tab;
    m_tabs = new DeskToolTabs(m_appearance, titles, header);
    connect(m_tabs, &DeskToolTabs::tabClicked, this,
        [this](int index) { m_model.setTool(LocalUtilityTools::allCases().at(index)); });
    headerRow->addWidget(m_tabs);
    headerRow->addStretch(1);
    m_clear = plainButton(QStringLiteral("Clear"), header);
    m_clear->setToolTip(QStringLiteral("Clear inputs and result"));
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_model.clear(); });
    headerRow->addWidget(m_clear);
    column->addWidget(header);
    auto* topRule = rule(this);
    topRule->setFixedHeight(1);
    column->addWidget(topRule);

    // Work area.
    m_workArea = new QWidget(this);
    // The arrangement follows the work area's own size.
    m_workArea->installEventFilter(this);
    m_workLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_workArea);
    m_workLayout->setContentsMargins(0, 0, 0, 0);
    m_workLayout->setSpacing(0);
    column->addWidget(m_workArea, 1);

    m_inputPane = new FilledArea(DeskToolStyle::sidebar(), 0, m_workArea);
    auto* paneColumn = new QVBoxLayout(m_inputPane);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    paneColumn->setSpacing(0);
    auto* scroll = new QScrollArea(m_inputPane);
    // The content follows the viewport's width, so its wrapping labels fold to the pane and only
    // the height ever needs a scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setThinScrollBar(scroll->verticalScrollBar(), QColor(255, 255, 255, 64));
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(20, 20, 20, 20);
    contentColumn->setSpacing(20);
    m_description = wrappingLabel({}, content);
    setTextColour(m_description, DeskToolStyle::secondary());
    contentColumn->addWidget(m_description);

    // The order of the pages matters: refresh() shows index 0 for the checksum and index 1 for
    // both text tools, which share one editor and one model input.
    m_inputs = new QStackedWidget(content);
    // The checksum's file row and digest field.
    auto* checksum = new QWidget(m_inputs);
    auto* checksumColumn = new QVBoxLayout(checksum);
    checksumColumn->setContentsMargins(0, 0, 0, 0);
    checksumColumn->setSpacing(12);
    auto* fileRow = new FilledArea(DeskToolStyle::canvas(), 10, checksum);
    auto* fileRowLayout = new QHBoxLayout(fileRow);
    fileRowLayout->setContentsMargins(14, 14, 14, 14);
    fileRowLayout->setSpacing(12);
    auto* docSymbol = new NativeSymbol(QStringLiteral("doc"), 24, QFont::Light, fileRow);
    setTextColour(docSymbol, DeskToolStyle::secondary());
    fileRowLayout->addWidget(docSymbol);
    auto* fileTexts = new QVBoxLayout;
    fileTexts->setSpacing(4);
    m_fileName = new QLabel(fileRow);
    // Without this the label guesses the format, and a file named like <b>a</b>.txt would show as
    // bold text instead of its real name.
    m_fileName->setTextFormat(Qt::PlainText);
    fileTexts->addWidget(m_fileName);
    auto* fileCaption = new QLabel(QString::fromUtf8("Up to 256 MiB \u00b7 SHA-256"), fileRow);
    fileCaption->setFont(DeskToolStyle::caption());
    setTextColour(fileCaption, DeskToolStyle::secondary());
    fileTexts->addWidget(fileCaption);
    fileRowLayout->addLayout(fileTexts, 1);
    m_choose = plainButton(QString(), fileRow);
    connect(m_choose, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a view made without a chooser has to skip the
        // call. The save button does the same.
        if (m_chooseFile)
            m_chooseFile();
    });
    fileRowLayout->addWidget(m_choose);
    checksumColumn->addWidget(fileRow);
    m_digest = new QLineEdit(checksum);
    m_digest->setPlaceholderText(QStringLiteral("Expected SHA-256 (optional)"));
    m_digest->setFont(monospaced(12));
    m_digest->setAccessibleName(QStringLiteral("Expected SHA-256 digest, optional"));
    setInsetField(m_digest);
    // textEdited reports only the user's typing, not setText(), so putting text back cannot come
    // round again. The direct refresh() restores a refused edit even when the model, having
    // changed nothing, sends no signal.
    connect(m_digest, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setExpectedDigest(text);
        refresh();
    });
    checksumColumn->addWidget(m_digest);
    checksumColumn->addStretch(1);
    m_inputs->addWidget(checksum);

    // The text tools' format picker, heading, counter and editor.
    auto* textInput = new QWidget(m_inputs);
    auto* textColumn = new QVBoxLayout(textInput);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(8);
    m_formatRow = new QWidget(textInput);
    auto* formatLayout = new QHBoxLayout(m_formatRow);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    formatLayout->addWidget(new QLabel(QStringLiteral("Input format"), m_formatRow));
    m_format = new QToolButton(m_formatRow);
    m_format->setPopupMode(QToolButton::InstantPopup);
    m_format->setAccessibleName(QStringLiteral("Input format"));
    m_format->setAutoRaise(true);
    auto* formats = new QMenu(m_format);
    // Choosing an entry only tells the model. The button's label is written by refresh() from the
    // model's format, so it shows what the model holds and not what was clicked.
    for (LocalUtilityTimeFormat format : LocalUtilityTimeFormats::allCases())
        formats->addAction(LocalUtilityTimeFormats::rawValue(format), this, [this, format] { m_model.setTimeFormat(format); });
    m_format->setMenu(formats);
    InkWashButtonLook::apply(m_format);
    formatLayout->addWidget(m_format);
    formatLayout->addStretch(1);
    textColumn->addWidget(m_formatRow);
    auto* labelRow = new QHBoxLayout;
    m_inputHeading = new QLabel(textInput);
    m_inputHeading->setFont(DeskToolStyle::heading());
    labelRow->addWidget(m_inputHeading);
    labelRow->addStretch(1);
    m_counter = new QLabel(textInput);
    m_counter->setFont(DeskToolStyle::caption());
    setTextColour(m_counter, DeskToolStyle::secondary());
    m_counter->setToolTip(QStringLiteral("Input limit: 262,144 UTF-8 bytes (256 KiB)"));
    labelRow->addWidget(m_counter);
    textColumn->addLayout(labelRow);
    m_editor = new QPlainTextEdit(textInput);
    m_editor->setFont(monospaced(13));
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab moves the focus on instead of typing a tab character, so the keyboard can leave the
    // editor.
    m_editor->setTabChangesFocus(true);
    setInsetField(m_editor);
    // These 8 pixels above and below the text are the 16 that refresh() adds to the tool's editor
    // height.
    m_editor->document()->setDocumentMargin(8);
    setThinScrollBar(m_editor->verticalScrollBar(), QColor(255, 255, 255, 64));
    // The editor would take Command-Return as a line break: it runs instead.
    m_editor->installEventFilter(this);
    // Unlike the digest field's textEdited, textChanged also fires for changes made by code and
    // for some that leave the text as it was. The comparison ends those here, before they reach
    // the model as an edit.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_editor->toPlainText();
        if (text == m_model.input())
            return;
        m_model.setInput(text);
        // A refused edit puts the model's text back.
        refresh();
    });
    textColumn->addWidget(m_editor);
    textColumn->addStretch(1);
    m_inputs->addWidget(textInput);
    contentColumn->addWidget(m_inputs);

    m_details = wrappingLabel({}, content);
    m_details->setFont(DeskToolStyle::caption());
    setTextColour(m_details, DeskToolStyle::secondary());
    contentColumn->addWidget(new DisclosureGroup(QStringLiteral("Privacy & limits"), m_details, 6, content));
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    // setWidget() turns the content's own fill on; the pane's shows through.
    content->setAutoFillBackground(false);
    paneColumn->addWidget(scroll, 1);

    // The action bar.
    auto* actions = new QWidget(m_inputPane);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(20, 12, 20, 12);
    actionRow->setSpacing(12);
    m_progress = new QProgressBar(actions);
    // An empty range makes the bar a busy indicator: it shows that work goes on, not how much is
    // done.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(16, 16);
    m_progress->setAccessibleName(QStringLiteral("Processing locally"));
    actionRow->addWidget(m_progress);
    m_cancel = plainButton(QStringLiteral("Cancel"), actions);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_model.cancelKeepingInputs();
    });
    actionRow->addWidget(m_cancel);
    actionRow->addStretch(1);
    m_run = new DeskToolActionButton(m_appearance, QString(), DeskToolActionStyle{true}, actions);
    connect(m_run, &QAbstractButton::clicked, this, [this] { m_model.run(); });
    actionRow->addWidget(m_run);
    paneColumn->addWidget(actions);
    // Return and the keypad's Enter are different keys, so each gets a shortcut; Qt::CTRL means
    // Command on macOS. The window context lets them work wherever the focus is in the window.
    // With the focus in the editor, eventFilter() takes the keys before they get here.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { m_model.run(); });
    }

    m_rule = rule(m_workArea);

    // The result pane.
    auto* resultPane = new QWidget(m_workArea);
    auto* resultColumn = new QVBoxLayout(resultPane);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(0);
    auto* resultBar = new QWidget(resultPane);
    resultBar->setFixedHeight(44);
    auto* resultRow = new QHBoxLayout(resultBar);
    resultRow->setContentsMargins(16, 0, 16, 0);
    auto* resultHeading = new QLabel(QStringLiteral("Result"), resultBar);
    resultHeading->setFont(DeskToolStyle::heading());
    resultRow->addWidget(resultHeading);
    resultRow->addStretch(1);
    m_copy = plainButton(QStringLiteral("Copy"), resultBar);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    m_copy->setToolTip(QStringLiteral("Copy only the displayed result to the clipboard"));
    m_copy->setAccessibleName(QStringLiteral("Copy result"));
    connect(m_copy, &QAbstractButton::clicked, this, &LocalUtilityView::copyResult);
    resultRow->addWidget(m_copy);
    m_saveButton = plainButton(QString::fromUtf8("Save\u2026"), resultBar);
    m_saveButton->setSymbol(QStringLiteral("square.and.arrow.down"));
    m_saveButton->setToolTip(QStringLiteral("Save the displayed result as a new UTF-8 text file"));
    m_saveButton->setAccessibleName(QStringLiteral("Save result"));
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] {
        if (m_save)
            m_save();
    });
    resultRow->addWidget(m_saveButton);
    resultColumn->addWidget(resultBar);
    auto* resultRule = rule(resultPane);
    resultRule->setFixedHeight(1);
    resultColumn->addWidget(resultRule);
    m_result = new QPlainTextEdit(resultPane);
    m_result->setReadOnly(true);
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_result->setFont(monospaced(13));
    m_result->setFrameShape(QFrame::NoFrame);
    m_result->document()->setDocumentMargin(20);
    m_result->viewport()->setAutoFillBackground(false);
    m_result->setAccessibleName(QStringLiteral("Result"));
    // Long results scroll sideways: the desktop style's light bars would
    // glare under the dark pane.
    setThinScrollBar(m_result->horizontalScrollBar(), QColor(255, 255, 255, 64));
    setThinScrollBar(m_result->verticalScrollBar(), QColor(255, 255, 255, 64));
    resultColumn->addWidget(m_result, 1);

    // Only the result pane has a stretch, so it takes the room left over. The input pane and the
    // rule get their sizes from layoutWorkArea().
    m_workLayout->addWidget(m_inputPane);
    m_workLayout->addWidget(m_rule);
    m_workLayout->addWidget(resultPane, 1);

    auto* bottomRule = rule(this);
    bottomRule->setFixedHeight(1);
    column->addWidget(bottomRule);

    // The status line.
    auto* statusLine = new QWidget(this);
    auto* statusRow = new QHBoxLayout(statusLine);
    statusRow->setContentsMargins(16, 10, 16, 10);
    statusRow->setSpacing(6);
    m_statusSymbol = new NativeSymbol(QStringLiteral("info.circle"), 11, QFont::Normal, statusLine);
    statusRow->addWidget(m_statusSymbol, 0, Qt::AlignTop);
    m_status = wrappingLabel({}, statusLine);
    m_status->setFont(DeskToolStyle::caption());
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Messages are shown letter for letter, so one that quotes markup is not rendered. Being
    // selectable, an error can be copied out.
    m_status->setTextFormat(Qt::PlainText);
    statusRow->addWidget(m_status, 1);
    column->addWidget(statusLine);
    // This sets the first arrangement before any resize arrives. It reads m_inputPane and m_rule,
    // so it has to follow their creation.
    layoutWorkArea();
}

void LocalUtilityView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only direct children are searched, so a widget deeper down with the same name cannot be
    // picked. The result may be null, because a resize must not depend on the backdrop being
    // there.
    if (auto* backdrop = findChild<DeskToolBackdrop*>(QStringLiteral("backdrop"), Qt::FindDirectChildrenOnly))
        backdrop->setGeometry(rect());
}

// Resizes of the work area are acted on and then passed along, since the widget still has to lay
// itself out. The run keys are swallowed, so that no line break gets into the editor.
bool LocalUtilityView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_workArea && event->type() == QEvent::Resize)
        layoutWorkArea();
    // Qt sends ShortcutOverride ahead of the key press. Accepting it claims the key for the
    // editor, so the window's shortcut stays quiet and the key arrives as an ordinary KeyPress.
    if (watched == m_editor && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out first: Control with
        // keypad Enter leaves exactly Control and runs. Control with Shift and Return leaves two
        // modifiers, fails the comparison and goes on to the editor.
        const bool runKey = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (runKey) {
            // One press brings both event types through here, so only the second of them may start
            // the run.
            if (event->type() == QEvent::KeyPress)
                m_model.run();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Chooses between panes side by side and panes stacked, from the work area's width; a width of
// exactly wideWidth counts as wide. It can be called at any time after build(), since it sets
// everything afresh.
void LocalUtilityView::layoutWorkArea()
{
    const int width = m_workArea->width();
    m_wide = width >= wideWidth;
    // One container whose direction changes, so the panes keep their state.
    m_workLayout->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (m_wide) {
        // Both branches write the limits of both directions. A fixed size from the previous
        // arrangement would otherwise stay: the rule, 1 pixel wide here, would remain a dot when
        // the panes are stacked.
        m_inputPane->setMinimumSize(inputPaneWidth, 0);
        m_inputPane->setMaximumSize(inputPaneWidth, QWIDGETSIZE_MAX);
        m_rule->setFixedWidth(1);
        m_rule->setMinimumHeight(0);
        m_rule->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        const int areaHeight = m_workArea->height();
        // The input pane takes 56 percent of the height, held between 180 and 320. An area 500
        // high gives 280; one 300 high gives 168, raised to 180; one 700 high gives 392, cut to
        // 320. The result pane gets the rest.
        const int height = std::clamp(int(std::lround(0.56 * areaHeight)), 180, 320);
        m_inputPane->setMinimumSize(0, height);
        m_inputPane->setMaximumSize(QWIDGETSIZE_MAX, height);
        m_rule->setFixedHeight(1);
        m_rule->setMinimumWidth(0);
        m_rule->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// Any tool but Base64 falls through to the time format. For the checksum that text goes to an
// editor on the page not shown, so it does no harm.
QString LocalUtilityView::inputHint() const
{
    if (m_model.tool() == LocalUtilityTool::base64)
        return QStringLiteral("Paste Base64 text, for example SGVsbG8=");
    // The first two examples name the same instant in different units: 1704067200.123 seconds
    // times 1000 is 1704067200123 milliseconds.
    switch (m_model.timeFormat()) {
    case LocalUtilityTimeFormat::seconds:
        return QStringLiteral("For example 0 or 1704067200.123");
    case LocalUtilityTimeFormat::milliseconds:
        return QStringLiteral("For example 1704067200123");
    case LocalUtilityTimeFormat::iso8601:
        return QStringLiteral("For example 2026-09-29T12:00:00Z");
    }
    return {};
}

// The order of the tests is the rule: an error outranks a result, because both can be present.
// After a failed copy the result is still there, yet the triangle shows.
QString LocalUtilityView::statusIcon() const
{
    if (m_model.error())
        return QStringLiteral("exclamationmark.triangle");
    if (m_model.result() && m_model.result()->isWarning)
        return QStringLiteral("exclamationmark.triangle");
    if (!m_model.result())
        return QStringLiteral("info.circle");
    return QStringLiteral("checkmark.circle");
}

// Goes through the same tests in the same order as statusIcon(), and the two must stay in step.
// Errors and warnings share a symbol, so the colour alone tells them apart.
QColor LocalUtilityView::statusColor() const
{
    // The system's red, orange and green on a dark surface.
    if (m_model.error())
        return QColor(0xFF, 0x45, 0x3A);
    if (m_model.result() && m_model.result()->isWarning)
        return QColor(0xFF, 0x9F, 0x0A);
    if (!m_model.result())
        return DeskToolStyle::secondary();
    return QColor(0x32, 0xD7, 0x4B);
}

void LocalUtilityView::copyResult()
{
    // refresh() disables the button in the same cases, but the result is dereferenced below, so
    // the slot checks for itself.
    if (m_model.isBusy() || !m_model.result())
        return;
    // One write replaces the content: the clipboard is never emptied first,
    // so a failed write loses nothing the user had.
    const QByteArray text = m_model.result()->text.toUtf8();
    // One item offers the same UTF-8 bytes under two types, so a program that asks for plain text
    // without a charset finds them as well.
    const bool written = m_pasteboard.write(
        {PasteboardItem{{QStringLiteral("text/plain;charset=utf-8"), text}, {QStringLiteral("text/plain"), text}}});
    if (written) {
        // refresh() shows an error in place of the status, so one left from an earlier attempt
        // would hide the new message.
        m_model.setError(std::nullopt);
        m_model.setStatus(QStringLiteral("Result copied."));
    } else {
        m_model.setError(QStringLiteral("The result could not be copied."));
    }
}

// Writes the whole state each time instead of tracking what changed, so it can run at any moment
// and in any number. Whatever it sets on an input field must not count as the user's edit, hence
// the signal blockers.
void LocalUtilityView::refresh()
{
    const LocalUtilityTool tool = m_model.tool();
    const ToolTexts t = texts(tool);
    // Being busy does not lock the inputs by itself: only saving and choosing a file do. During a
    // plain run the user can still type, switch tools or clear.
    const bool editing = !m_model.isSaving() && !m_model.isChoosing();
    const bool busy = m_model.isBusy();

    m_tabs->setCurrentIndex(int(LocalUtilityTools::allCases().indexOf(tool)));
    m_tabs->setEnabled(editing);
    m_clear->setEnabled(editing);
    m_description->setText(t.description);
    m_inputs->setCurrentIndex(tool == LocalUtilityTool::checksum ? 0 : 1);

    const std::optional<QUrl>& source = m_model.source();
    m_fileName->setText(source ? QFileInfo(source->toLocalFile()).fileName() : QStringLiteral("No file selected"));
    m_fileName->setToolTip(source ? source->toLocalFile() : QStringLiteral("Choose one local file"));
    m_choose->setText(source ? QString::fromUtf8("Change\u2026") : QString::fromUtf8("Choose file\u2026"));
    // Stricter than the fields around it: another file can be chosen only once nothing is in
    // progress.
    m_choose->setEnabled(!busy);
    if (m_digest->text() != m_model.expectedDigest()) {
        // Only a refused edit gets here: the model's text goes back, the
        // caret stays where the user had it.
        const QSignalBlocker block(m_digest);
        // setText() moves the caret to the end, so its place is read beforehand. A caret at 70
        // with only 64 characters restored lands at 64.
        const int caret = m_digest->cursorPosition();
        m_digest->setText(m_model.expectedDigest());
        m_digest->setCursorPosition(std::min(caret, int(m_digest->text().size())));
    }
    m_digest->setEnabled(editing);

    m_formatRow->setVisible(tool == LocalUtilityTool::timestamp);
    m_format->setText(LocalUtilityTimeFormats::rawValue(m_model.timeFormat()));
    m_format->setEnabled(editing);
    m_inputHeading->setText(t.heading);
    // The limit is in UTF-8 bytes, not characters, and so is the count: "é" typed as one character
    // adds 2.
    m_counter->setText(byteCounterText(m_model.input().toUtf8().size()));
    if (m_editor->toPlainText() != m_model.input()) {
        // A refused edit, or an input set by the model itself (Clear): the
        // caret keeps its place as far as the text reaches.
        const QSignalBlocker block(m_editor);
        const int caret = m_editor->textCursor().position();
        // This drops the editor's undo history and sends the caret to the start. The comparison
        // above keeps it away from ordinary typing, where both texts already agree.
        m_editor->setPlainText(m_model.input());
        QTextCursor cursor = m_editor->textCursor();
        // The character count includes the closing paragraph mark, so the last valid position is
        // one less: "abc" counts 4 and ends at 3, an empty document counts 1 and ends at 0.
        cursor.setPosition(std::min(caret, int(m_editor->document()->characterCount() - 1)));
        m_editor->setTextCursor(cursor);
    }
    m_editor->setPlaceholderText(inputHint());
    m_editor->setAccessibleName(t.editorLabel);
    // Base64 gets 132 + 16 = 148 and the timestamp 76 + 16 = 92. The checksum's 0 keeps the last
    // height, unseen on the hidden page.
    if (t.editorHeight > 0)
        m_editor->setFixedHeight(t.editorHeight + 16);
    // Read-only instead of disabled, so the text can still be scrolled, selected and copied while
    // a dialog or a save holds the inputs.
    m_editor->setReadOnly(!editing);
    m_details->setText(QStringLiteral("Processed on this computer. No uploads; original files stay untouched.\n") + t.detail2
        + QStringLiteral("\n") + t.detail3);

    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    // During a save the button stays in place but greyed: a run can be cancelled, a save cannot.
    m_cancel->setEnabled(!m_model.isSaving());
    m_run->setText(t.run);
    m_run->setEnabled(m_model.canRun());

    const bool hasResult = m_model.result().has_value();
    m_copy->setEnabled(hasResult && !busy);
    m_saveButton->setEnabled(hasResult && !busy);
    // The hint is real text in the result widget, set apart by its colour. Copy takes the model's
    // result and not this widget's text, so the hint never reaches the clipboard through it.
    m_result->setPlainText(hasResult ? m_model.result()->text : QStringLiteral("Run a tool to see its result here."));
    setTextColour(m_result, hasResult ? DeskToolStyle::primary() : DeskToolStyle::secondary());

    m_status->setText(m_model.error() ? *m_model.error() : m_model.status());
    setTextColour(m_status, statusColor());
    m_statusSymbol->setSymbol(statusIcon());
    setTextColour(m_statusSymbol, statusColor());
}

} // namespace pierlane
