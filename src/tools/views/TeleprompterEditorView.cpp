/*
 * Builds the script window's widgets in the constructor, apart from the voice model sheet, and
 * then updates them from the model and the model store. Typing flows from the editor's document
 * into applyEdit(), and model text that differs from the editor comes back through syncEditor(),
 * with m_syncing breaking the loop. Signals from both sources end in refresh(), which recomputes
 * the changing texts and states from scratch, so it can run at any time and in any order. The read
 * button and the shortcuts meet in readAction(), which calls the supplied callback or opens the
 * sheet.
 */
#include "tools/views/TeleprompterEditorView.h"

#include "tools/script/ScriptTextLimit.h"
#include "tools/script/TeleprompterModel.h"
#include "tools/views/ScriptReaderStyle.h"
#include "tools/views/ScriptReadingControls.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptModelTier.h"
#include "tools/voice/views/ScriptModelPicker.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/NotchText.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The line is a frame filled with its palette's Window colour, which is painted only because
// auto-fill is on. One dimension is fixed at 1 and the layout stretches the other.
QFrame* hairline(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ScriptReaderStyle::border());
    line->setPalette(palette);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace

// The model, the store and the appearance are kept by reference and must outlive the view. Widgets
// are created with a parent that deletes them. showsModels is only stored here; the sheet opens in
// showEvent(), once there is a window to open it over.
TeleprompterEditorView::TeleprompterEditorView(TeleprompterModel& model, ScriptModelStore& models,
                                               SystemAppearance& appearance, bool showsModels,
                                               std::function<void()> read, std::function<void()> importScript,
                                               QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_models(models)
    , m_appearance(appearance)
    , m_readReader(std::move(read))
    , m_showsModels(showsModels)
{
    setObjectName(QStringLiteral("PierLane.Script.Editor"));
    // Child widgets inherit these colours. The transparent Base, together with the editor
    // viewport's disabled auto-fill further down, lets the backdrop from paintEvent() show behind
    // the text.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, ScriptReaderStyle::accent());
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout();
    header->setContentsMargins(24, 20, 24, 20);
    header->setSpacing(16);
    auto* icon = new PierLaneIcon(QStringLiteral("text.alignleft"), 20, this);
    icon->setFixedSize(40, 40);
    header->addWidget(icon);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    titles->addWidget(ScriptReaderStyle::label(QStringLiteral("Script reader"), 21, QFont::DemiBold, Qt::white, this));
    titles->addWidget(ScriptReaderStyle::label(QStringLiteral("Write here. Read beside your camera."), 12,
                                               QFont::Normal, ScriptReaderStyle::secondary(), this));
    header->addLayout(titles);
    header->addStretch(1);
    // The title is left empty because it depends on the reading mode and the installed models;
    // refresh() fills it in at the end of the constructor and on later changes.
    m_read = makeScriptActionButton(appearance, QString(), true, this);
    m_read->setSymbol(QStringLiteral("arrow.up.right"));
    m_read->setToolTip(QStringLiteral("Open the reader · ")
                       + QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
    connect(m_read, &QAbstractButton::clicked, this, &TeleprompterEditorView::readAction);
    header->addWidget(m_read);
    column->addLayout(header);
    column->addWidget(hairline(Qt::Horizontal, this));

    // Working area.
    auto* work = new QHBoxLayout();
    work->setSpacing(0);
    auto* script = new QVBoxLayout();
    script->setSpacing(0);
    auto* sectionRow = new QHBoxLayout();
    sectionRow->setContentsMargins(24, 16, 24, 12);
    sectionRow->setSpacing(10);
    sectionRow->addWidget(makeScriptSectionLabel(QStringLiteral("Your script"), this));
    m_words = notchDigits(QString(), 11, QFont::Normal, ScriptReaderStyle::secondary(), this);
    sectionRow->addWidget(m_words);
    sectionRow->addStretch(1);
    CompanionControlStyle importStyle;
    importStyle.showsHoverSurface = true;
    importStyle.horizontalPadding = 8;
    importStyle.minimumHeight = 30;
    auto* importButton = new CompanionButton(appearance, importStyle, this);
    importButton->setSymbol(QStringLiteral("square.and.arrow.down"));
    importButton->setText(QStringLiteral("Import…"));
    importButton->setToolTip(QStringLiteral("Import TXT, RTF, or PDF"));
    // The callback is captured by value, so it stays valid after the constructor's parameter is
    // gone. An empty one makes the button do nothing.
    connect(importButton, &QAbstractButton::clicked, this, [importScript] {
        if (importScript)
            importScript();
    });
    sectionRow->addWidget(importButton);
    script->addLayout(sectionRow);

    m_editor = new QPlainTextEdit(this);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setAccessibleName(QStringLiteral("Your script"));
    m_editor->viewport()->setAutoFillBackground(false);
    QFont editorFont = m_editor->font();
    editorFont.setPixelSize(17);
    m_editor->setFont(editorFont);
    m_editor->setMinimumHeight(140);
    // The text is loaded before contentsChange is connected, so filling the editor at start does
    // not count as an edit and is not sent back to the model.
    m_editor->setPlainText(m_model.script());
    // The handler passes on the whole new text with the place and length of the insertion; the
    // number of removed characters is ignored. Text set by syncEditor() also raises this signal,
    // and m_syncing keeps it from returning to the model as a user's edit.
    connect(m_editor->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (m_syncing)
            return;
        m_model.applyEdit(m_editor->toPlainText(), position, added);
        // The model may have left part of the edit out: show what it holds.
        if (m_editor->toPlainText() != m_model.script())
            syncEditor();
    });
    auto* editorBox = new QHBoxLayout();
    editorBox->setContentsMargins(20, 0, 20, 0);
    editorBox->addWidget(m_editor);
    script->addLayout(editorBox, 1);
    // The hint lies on top of the editor's viewport, so it lets mouse events through; otherwise a
    // click on it would not place the cursor. No layout manages it there, which is why it is sized
    // by adjustSize() once its labels are in.
    m_placeholder = new QWidget(m_editor->viewport());
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setContentsMargins(5, 5, 0, 0);
    placeholder->setSpacing(8);
    placeholder->addWidget(ScriptReaderStyle::label(QStringLiteral("What would you like to say?"), 17, QFont::Medium,
                                                    ScriptReaderStyle::secondary(), m_placeholder));
    placeholder->addWidget(ScriptReaderStyle::label(
        QStringLiteral("Write or paste your script here.\nTalking points work, too."), 13, QFont::Normal,
        ScriptReaderStyle::secondary(), m_placeholder));
    m_placeholder->adjustSize();

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(24, 16, 24, 16);
    m_saved = ScriptReaderStyle::label(QString(), 10, QFont::Normal, ScriptReaderStyle::secondary(), this);
    footer->addWidget(m_saved);
    footer->addStretch(1);
    m_status = ScriptReaderStyle::label(QString(), 10, QFont::Normal, ScriptReaderStyle::secondary(), this);
    footer->addWidget(m_status);
    script->addLayout(footer);
    work->addLayout(script, 1);
    work->addWidget(hairline(Qt::Vertical, this));

    // Side panel.
    auto* side = new QScrollArea(this);
    // The panel's margins of 20 on both sides leave 228 of the 268 for its content, and less while
    // a vertical scroll bar takes up room.
    side->setFixedWidth(268);
    side->setFrameShape(QFrame::NoFrame);
    side->setWidgetResizable(true);
    // The panel scrolls up and down only: its content takes the viewport's
    // width, so a vertical bar that appears on a short window narrows it
    // instead of pushing it sideways under a second bar.
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window's dark backdrop shows through the panel's faint fill, as
    // under the rest of the editor, whatever the desktop's palette fills a
    // scroll area with.
    side->viewport()->setAutoFillBackground(false);
    auto* panel = new QWidget(side);
    panel->setAutoFillBackground(true);
    QPalette panelPalette = panel->palette();
    panelPalette.setColor(QPalette::Window, ScriptReaderStyle::panel());
    panel->setPalette(panelPalette);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(20, 20, 20, 20);
    panelLayout->setSpacing(22);
    panelLayout->addWidget(new ScriptAppearancePreview(m_model, panel));
    panelLayout->addWidget(new ScriptReadingControls(m_model, appearance, panel));
    panelLayout->addWidget(hairline(Qt::Horizontal, panel));
    auto* voice = new QVBoxLayout();
    voice->setSpacing(12);
    auto* voiceTitle = new QHBoxLayout();
    voiceTitle->addWidget(makeScriptSectionLabel(QStringLiteral("Voice model"), panel));
    voiceTitle->addStretch(1);
    voiceTitle->addWidget(ScriptReaderStyle::label(QStringLiteral("English"), 10, QFont::Normal,
                                                   ScriptReaderStyle::secondary(), panel));
    voice->addLayout(voiceTitle);
    m_modelTitle = ScriptReaderStyle::label(QString(), 13, QFont::Medium, Qt::white, panel);
    m_modelDetail = ScriptReaderStyle::label(QString(), 11, QFont::Normal, ScriptReaderStyle::secondary(), panel);
    voice->addWidget(m_modelTitle);
    voice->addWidget(m_modelDetail);
    m_download = new QWidget(panel);
    auto* download = new QVBoxLayout(m_download);
    download->setContentsMargins(0, 0, 0, 0);
    download->setSpacing(6);
    m_downloadText = ScriptReaderStyle::label(QString(), 11, QFont::Normal, Qt::white, m_download);
    download->addWidget(m_downloadText);
    m_downloadBar = new QProgressBar(m_download);
    // Progress is shown in thousandths: refresh() multiplies the store's value by 1000 and cuts
    // off the rest, so 0.4567 becomes 456.
    m_downloadBar->setRange(0, 1000);
    m_downloadBar->setTextVisible(false);
    m_downloadBar->setAccessibleName(QStringLiteral("Model download"));
    download->addWidget(m_downloadBar);
    voice->addWidget(m_download);
    m_modelButton = makeScriptActionButton(appearance, QString(), false, panel);
    connect(m_modelButton, &QAbstractButton::clicked, this, [this] {
        m_editor->clearFocus();
        setShowsModels(true);
    });
    voice->addWidget(m_modelButton);
    QLabel* note = ScriptReaderStyle::label(QStringLiteral("Your microphone is off until you start reading in the notch."),
                                            11, QFont::Normal, ScriptReaderStyle::secondary(), panel);
    note->setWordWrap(true);
    voice->addWidget(note);
    panelLayout->addLayout(voice);
    panelLayout->addStretch(1);
    // Qt wants the panel's layout in place before the panel is handed to the scroll area; with a
    // layout added later the panel would not be visible. The scroll area owns the panel from here
    // on.
    side->setWidget(panel);
    work->addWidget(side);
    column->addLayout(work, 1);

    // The shortcut works wherever the focus is in the window, including the text editor. It checks
    // for a script itself because it bypasses the read button, which refresh() disables when there
    // is none.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (m_model.hasScript())
            readAction();
    });
    // Qt treats the keypad's Enter as a key of its own, apart from Return. This shortcut forwards
    // to the first one's signal, so both run the same check and action.
    auto* enter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    enter->setContext(Qt::WindowShortcut);
    connect(enter, &QShortcut::activated, shortcut, &QShortcut::activated);

    // The array needs signals of one type, so a signal with different parameters cannot simply be
    // added to this list. refresh() takes no arguments and reads the current state instead.
    for (auto signal : {&TeleprompterModel::scriptChanged, &TeleprompterModel::settingsChanged,
                        &TeleprompterModel::saveFailedChanged, &TeleprompterModel::droppedCharactersChanged,
                        &TeleprompterModel::droppedMarksChanged})
        connect(&m_model, signal, this, &TeleprompterEditorView::refresh);
    // Script changes that did not come from typing reach the editor here. The comparison matters:
    // after ordinary typing both texts are equal, and setting the text again would throw away the
    // undo history and selection.
    connect(&m_model, &TeleprompterModel::scriptChanged, this, [this] {
        if (m_editor->toPlainText() != m_model.script())
            syncEditor();
    });
    for (auto signal : {&ScriptModelStore::selectedChanged, &ScriptModelStore::installedChanged,
                        &ScriptModelStore::downloadingChanged, &ScriptModelStore::progressChanged})
        connect(&m_models, signal, this, &TeleprompterEditorView::refresh);
    // Runs last because refresh() uses labels, buttons and the progress bar created all through
    // the constructor, without checking them for null.
    refresh();
}

TeleprompterEditorView::~TeleprompterEditorView() = default;

void TeleprompterEditorView::syncEditor()
{
    // Puts the model's text into the editor, keeping the cursor where it
    // was as far as the text allows.
    m_syncing = true;
    // setPlainText() puts the cursor back at the start, so its position is read first. It is then
    // limited to the new length: a cursor at 120 in a text cut to 100 ends up at 100, since a
    // position past the end would be refused. A selection is not restored.
    const int cursor = m_editor->textCursor().position();
    m_editor->setPlainText(m_model.script());
    QTextCursor restored = m_editor->textCursor();
    restored.setPosition(std::min(cursor, int(m_model.script().size())));
    m_editor->setTextCursor(restored);
    m_syncing = false;
}

// Ready means that the selected tier itself is installed; another installed tier does not count.
bool TeleprompterEditorView::modelReady() const
{
    return m_models.installed().contains(m_models.selected());
}

// Timed reading needs no voice model, so only voice mode without the selected model changes the
// title. This is the same condition on which readAction() opens the sheet instead of the reader.
QString TeleprompterEditorView::readTitle() const
{
    return m_model.mode() == ScriptReadingMode::timed || modelReady() ? QStringLiteral("Read in notch")
                                                                      : QStringLiteral("Set up voice");
}

// One message is shown at a time, and left-out marks come before the character limit. The limit
// message also appears when nothing was dropped but the script already fills the limit, so the
// writer learns of it before more text is refused.
QString TeleprompterEditorView::footerStatus() const
{
    if (m_model.droppedMarks() > 0)
        return QStringLiteral("Marks past 30 on one letter were left out");
    if (m_model.droppedCharacters() > 0 || ScriptTextLimit::count(m_model.script()) >= ScriptTextLimit::characters)
        return QStringLiteral("50,000 character limit");
    return QStringLiteral("Edits save automatically");
}

QString TeleprompterEditorView::savedText() const
{
    return m_model.saveFailed() ? QStringLiteral("Not saved: the settings file could not be written")
                                : QStringLiteral("Saved on this computer");
}

QString TeleprompterEditorView::wordCountText() const
{
    return QString::number(m_model.document().words.size()) + QStringLiteral(" words");
}

// The editor gives up the focus first, whichever way this goes on. In voice mode without the
// selected model the sheet opens and the reader does not; the user has to start reading again
// after the download. An empty callback is allowed and does nothing.
void TeleprompterEditorView::readAction()
{
    m_editor->clearFocus();
    if (m_model.mode() == ScriptReadingMode::voice && !modelReady()) {
        setShowsModels(true);
        return;
    }
    if (m_readReader)
        m_readReader();
}

// The sheet is built on first use and then kept: closing only hides it, so modelSheet() is null
// until the first opening and the same dialog afterwards. Calling this with false before that only
// records the flag.
void TeleprompterEditorView::setShowsModels(bool shows)
{
    m_showsModels = shows;
    if (!shows) {
        if (m_sheet)
            m_sheet->hide();
        return;
    }
    if (!m_sheet) {
        m_sheet = new QDialog(this);
        m_sheet->setWindowTitle(QStringLiteral("Voice models"));
        m_sheet->setFixedSize(690, 480);
        QPalette palette = m_sheet->palette();
        palette.setColor(QPalette::Window, ScriptReaderStyle::canvas());
        palette.setColor(QPalette::WindowText, Qt::white);
        m_sheet->setPalette(palette);
        auto* layout = new QVBoxLayout(m_sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* title = new QHBoxLayout();
        title->setContentsMargins(24, 18, 24, 18);
        title->addWidget(ScriptReaderStyle::label(QStringLiteral("Voice models"), 16, QFont::DemiBold, Qt::white,
                                                  m_sheet));
        title->addStretch(1);
        // Done goes through setShowsModels(false), which keeps the flag and the sheet's visibility
        // in step. A flag left true would bring the sheet back at the next showEvent().
        DeskToolActionButton* done = makeScriptActionButton(m_appearance, QStringLiteral("Done"), false, m_sheet);
        connect(done, &QAbstractButton::clicked, this, [this] { setShowsModels(false); });
        title->addWidget(done);
        layout->addLayout(title);
        layout->addWidget(hairline(Qt::Horizontal, m_sheet));
        auto* scroll = new QScrollArea(m_sheet);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* holder = new QWidget(scroll);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(24, 24, 24, 24);
        holderLayout->addWidget(new ScriptModelPicker(m_models, ScriptReaderStyle::accent(), holder));
        // As with the side panel, the holder has its layout and content before the scroll area
        // takes it over.
        scroll->setWidget(holder);
        layout->addWidget(scroll, 1);
        // Escape and the window's own close dismiss it as Done does.
        connect(m_sheet, &QDialog::finished, this, [this] { m_showsModels = false; });
    }
    // open() makes the dialog modal to its window and returns at once, so the caller goes on while
    // the sheet is up and the result arrives through finished.
    m_sheet->open();
}

void TeleprompterEditorView::refresh()
{
    m_words->setText(wordCountText());
    m_placeholder->setVisible(!m_model.hasScript());
    m_saved->setText(savedText());
    m_status->setText(footerStatus());
    m_read->setText(readTitle());
    // The button is enabled by the script alone. A missing voice model does not disable it,
    // because pressing it is then the way to the model sheet.
    m_read->setEnabled(m_model.hasScript());
    const bool ready = modelReady();
    m_modelTitle->setText(ScriptModelTiers::displayName(m_models.selected()) + QStringLiteral(" \u00B7 ")
                          + ScriptModelTiers::sizeLabel(m_models.selected()));
    m_modelDetail->setText(ready ? QStringLiteral("Ready offline") : QStringLiteral("Download to follow your voice"));
    // The download row is shown only while the store names a tier being downloaded. Its text is
    // left as it was when there is none, which does not matter as the row is hidden; the bar's
    // value is set either way.
    m_download->setVisible(m_models.downloading().has_value());
    if (const std::optional<ScriptModelTier> tier = m_models.downloading())
        m_downloadText->setText(QStringLiteral("Downloading ") + ScriptModelTiers::displayName(*tier)
                                + QStringLiteral("…"));
    m_downloadBar->setValue(int(m_models.progress() * 1000));
    m_modelButton->setText(ready ? QStringLiteral("Manage models…") : QStringLiteral("Choose a voice model…"));
}

// The model is paused whenever the editor is shown, so the script does not keep moving in the
// reader while it is being edited. Qt also sends this event when a minimised window is restored,
// so the pause and the choice of sheet or editor focus are repeated then.
void TeleprompterEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.pause();
    if (m_showsModels)
        setShowsModels(true);
    else
        m_editor->setFocus();
}

// The backdrop is painted by hand beneath the child widgets. It stays visible only where they
// leave their own background unfilled or translucent, as the editor and side panel viewports do.
void TeleprompterEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DeskToolBackdrop::paint(painter, rect(), false);
}

} // namespace pierlane
