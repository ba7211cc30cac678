/*
 * Builds the editor page once, in the constructor, and from then on only updates it: controls call
 * the model, the model's signals lead to refresh(), and refresh() writes the model's state into
 * the widgets. The inspector's visibility is the exception, kept here and changed through
 * setShowsAdjustments() whichever control asks for it. The preview paints the player's current
 * frame in a box that previewBox() computes. Failure and message text come through
 * VideoEditOutcome, which has to hear of a model change before refresh() reads it.
 */
#include "recorder/editor/VideoEditView.h"

#include "platform/MediaPlayer.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/RecorderEditorWorkspace.h"
#include "recorder/editor/RecorderExportButton.h"
#include "recorder/editor/VideoEditOutcome.h"
#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderIconButton.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

// The same ink as the alpha of 140 written out in the style sheets: 0.55 × 255 is about 140.
const QColor editorSecondaryInk = QColor::fromRgbF(1, 1, 1, 0.55f);
// The editor's surfaces are drawn in the dark look of the tool window.
constexpr bool darkLook = true;

// The model's player drawn into the box the preview leaves for it: the
// current frame over black, which shows alone until the first frame. The
// player stays the model's; this view only reads its picture.
class RecorderPlayerView : public QWidget {
public:
    RecorderPlayerView(VideoEditModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
    {
        setObjectName(QStringLiteral("recorder.preview"));
        setAccessibleName(QStringLiteral("Recording preview"));
        setMinimumHeight(180);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // update() has several overloads, so the one without arguments is named. A new frame only
        // schedules a repaint; paintEvent() fetches the picture itself.
        connect(&m_model.player(), &MediaPlayer::currentFrameChanged, this, qOverload<>(&QWidget::update));

        m_badge = new QWidget(this);
        m_badge->setObjectName(QStringLiteral("recorder.preview.loading"));
        m_badge->setAttribute(Qt::WA_StyledBackground);
        // The dots of the object name are escaped, since a style sheet selector would otherwise
        // read what follows each dot as a class name.
        m_badge->setStyleSheet(QStringLiteral("#recorder\\.preview\\.loading { background: %1; border-radius: 10px; }")
                                   .arg(RecorderStyle::raised().resolve(darkLook).name()));
        auto* row = new QHBoxLayout(m_badge);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(8);
        auto* progress = new QProgressBar(m_badge);
        // An empty range turns the bar into a busy indicator, as there is no measured progress to
        // show.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(16, 16);
        row->addWidget(progress);
        auto* text = new QLabel(QStringLiteral("Opening recording\u2026"), m_badge);
        text->setFont(RecorderStyle::body());
        row->addWidget(text);
        m_badge->hide();
    }

    // Worked out afresh from the widget's size and the model's aspect ratio on each call, so the
    // painting and the badge agree on where the video is. The box is centred in whatever space
    // previewBox() leaves over.
    QRectF box() const
    {
        const QSizeF size = VideoEditView::previewBox(QSizeF(width(), height()), m_model.aspectRatio());
        return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }

    // Called from VideoEditView::refresh(). The aspect ratio may have changed without a resize, so
    // the badge is placed again and the picture repainted even when the loading state is the same.
    void refresh()
    {
        m_badge->setVisible(m_model.loading());
        placeBadge();
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeBadge(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = box();
        // A soft shadow: black at 8 % spread over 8 points, 2 points down.
        for (int ring = 8; ring > 0; --ring) {
            // The filled shapes overlap, so the shade builds up inwards. Each has alpha int(2.55)
            // = 2: one layer covers the outer rim, while beside the frame all eight add up to
            // roughly 16 of 255. The corner radius grows with the ring to keep the outlines
            // parallel.
            QPainterPath halo;
            halo.addRoundedRect(frame.translated(0, 2).adjusted(-ring, -ring, ring, ring), 4 + ring, 4 + ring);
            painter.fillPath(halo, QColor(0, 0, 0, int(255 * 0.08 / 8)));
        }
        QPainterPath clip;
        clip.addRoundedRect(frame, 4, 4);
        painter.fillPath(clip, Qt::black);
        const QImage picture = m_model.player().currentFrame();
        if (!picture.isNull()) {
            // Clipping gives the picture the box's rounded corners. Black stays visible wherever
            // the picture does not reach.
            painter.setClipPath(clip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Fit with the picture's own proportions inside the box.
            QSizeF fitted = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
            // Centres the picture when its proportions differ from the box. A 4:3 picture in a
            // 1600 × 900 box becomes 1200 × 900, with 200 points of black on either side.
            const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            painter.drawImage(target, picture);
        }
    }

private:
    // The badge is in no layout of this widget, so it is centred by hand after each resize and
    // refresh. adjustSize() has to come first because the position depends on the badge's final
    // size.
    void placeBadge()
    {
        m_badge->adjustSize();
        const QRectF frame = box();
        m_badge->move(int(frame.center().x() - m_badge->width() / 2.0), int(frame.center().y() - m_badge->height() / 2.0));
    }

    VideoEditModel& m_model;
    QWidget* m_badge = nullptr;
};

QAbstractButton* iconButton(SystemAppearance& appearance, const QString& title, const QString& symbol,
                            QWidget* parent, const char* name)
{
    auto* button = new RecorderIconButton(appearance, title, symbol, false, {}, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// One feedback row: a hairline over the row's content on the chrome colour.
QWidget* feedbackRow(QWidget* parent, const char* name, QHBoxLayout*& content)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    row->setAttribute(Qt::WA_StyledBackground);
    // Both places marked %1 get the escaped name, so "recorder.feedback.error" is matched as
    // "#recorder\.feedback\.error". Binding the rules to that name keeps the chrome background off
    // the row's children, while the ink reaches its labels.
    row->setStyleSheet(QStringLiteral("#%1 { background: %2; } #%1 QLabel { color: rgba(255, 255, 255, 140); }")
                           .arg(QString::fromLatin1(name).replace(QLatin1Char('.'), QStringLiteral("\\.")),
                                RecorderStyle::chrome().resolve(darkLook).name()));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* rule = new QWidget(row);
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(RecorderStyle::hairline(darkLook).name(QColor::HexArgb)));
    column->addWidget(rule);
    // Handed back through the reference parameter. A caller that reuses one variable for several
    // rows must finish filling a row before it asks for the next, or the widgets land in the wrong
    // one.
    content = new QHBoxLayout;
    content->setContentsMargins(24, 8, 24, 8);
    content->setSpacing(8);
    column->addLayout(content);
    QPalette palette = row->palette();
    palette.setColor(QPalette::WindowText, editorSecondaryInk);
    row->setPalette(palette);
    // Widgets placed in the row inherit this font unless they set their own.
    row->setFont(RecorderStyle::caption());
    return row;
}

QProgressBar* smallProgress(QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(16, 12);
    return progress;
}

} // namespace

VideoEditView::VideoEditView(VideoEditModel& model, bool showsAdjustments, SystemAppearance* appearance,
                             QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_showsAdjustments(showsAdjustments)
{
    // The controls take the appearance by reference, so a view that is given none creates one and
    // holds it as a member for them to refer to.
    if (!appearance) {
        m_ownAppearance = std::make_unique<SystemAppearance>();
        appearance = m_ownAppearance.get();
    }
    setObjectName(QStringLiteral("recorder.editor"));
    setFont(RecorderStyle::body());
    // Lets the view itself take the focus by click or Tab, so that keyPressEvent() and the
    // shortcuts below work even when no child has it.
    setFocusPolicy(Qt::StrongFocus);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The preview toolbar.
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("recorder.editor.toolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    toolbar->setStyleSheet(QStringLiteral("#recorder\\.editor\\.toolbar { background: %1; border-bottom: 1px solid %2; }"
                                          " #recorder\\.editor\\.toolbar QLabel { color: rgba(255, 255, 255, 240); }")
                               .arg(RecorderStyle::chrome().resolve(darkLook).name(),
                                    RecorderStyle::hairline(darkLook).name(QColor::HexArgb)));
    toolbar->setFixedHeight(44);
    toolbar->setFont(RecorderStyle::caption());
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(16, 0, 16, 0);
    bar->setSpacing(8);
    m_project = new QToolButton(toolbar);
    m_project->setObjectName(QStringLiteral("recorder.editor.project"));
    m_project->setIcon(SymbolCatalog::icon(QStringLiteral("folder"), Qt::white, 15));
    m_project->setAutoRaise(true);
    m_project->setPopupMode(QToolButton::InstantPopup);
    m_project->setToolTip(QStringLiteral("Project"));
    m_project->setAccessibleName(QStringLiteral("Project controls"));
    auto* menu = new QMenu(m_project);
    QAction* open = menu->addAction(QStringLiteral("Open project\u2026"), this, [this] { m_model.chooseOpenProject(); });
    open->setShortcut(QKeySequence::Open);
    QAction* save = menu->addAction(QStringLiteral("Save project"), this, [this] { m_model.saveProject(false); });
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = menu->addAction(QStringLiteral("Save project as\u2026"), this, [this] { m_model.saveProject(true); });
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    menu->addAction(QStringLiteral("Recover last session"), this, [this] { m_model.recoverProject(); });
    // The actions are added to the view as well as to the menu. Their shortcuts then work while
    // the focus is in the view or one of its children, with the menu closed, and not from
    // elsewhere in the window.
    for (QAction* action : menu->actions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    m_project->setMenu(menu);
    bar->addWidget(m_project);

    m_undo = iconButton(*appearance, QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), toolbar,
                        "recorder.editor.undo");
    m_redo = iconButton(*appearance, QStringLiteral("Redo"), QStringLiteral("arrow.uturn.forward"), toolbar,
                        "recorder.editor.redo");
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.undoProjectEdit(); });
    connect(m_redo, &QAbstractButton::clicked, this, [this] { m_model.redoProjectEdit(); });
    // The shortcuts run only while their button is enabled.
    auto historyKey = [this](const QKeySequence& keys, QAbstractButton* button, void (VideoEditModel::*step)()) {
        auto* key = new QAction(this);
        key->setShortcut(keys);
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // refresh() sets the button's enabled state from the model's history and busy state;
        // testing it here puts key and click under the same rule. The member pointer lets one
        // lambda serve both undo and redo.
        connect(key, &QAction::triggered, button, [this, button, step] {
            if (button->isEnabled())
                (m_model.*step)();
        });
        addAction(key);
    };
    historyKey(QKeySequence::Undo, m_undo, &VideoEditModel::undoProjectEdit);
    historyKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), m_redo, &VideoEditModel::redoProjectEdit);
    bar->addWidget(m_undo);
    bar->addWidget(m_redo);
    // This stretch and the equal one after the unsaved mark share the spare width, which centres
    // the title in the room between the two groups of buttons rather than in the toolbar as a
    // whole.
    bar->addStretch(1);
    bar->addSpacing(12);
    auto* title = new ElidedLabel(Qt::ElideMiddle, toolbar);
    title->setObjectName(QStringLiteral("recorder.editor.title"));
    title->setFont(RecorderStyle::heading());
    m_title = title;
    bar->addWidget(m_title);
    m_unsaved = new QWidget(toolbar);
    m_unsaved->setObjectName(QStringLiteral("recorder.editor.unsaved"));
    m_unsaved->setFixedSize(5, 5);
    m_unsaved->setAttribute(Qt::WA_StyledBackground);
    m_unsaved->setStyleSheet(QStringLiteral("background: rgba(255,255,255,140); border-radius: 2px;"));
    m_unsaved->setToolTip(QStringLiteral("Unsaved edits"));
    bar->addWidget(m_unsaved);
    bar->addSpacing(12);
    bar->addStretch(1);
    m_inspector = new QToolButton(toolbar);
    m_inspector->setObjectName(QStringLiteral("editor.adjustments"));
    m_inspector->setIcon(SymbolCatalog::icon(QStringLiteral("sidebar.left"), Qt::white, 15));
    m_inspector->setAutoRaise(true);
    m_inspector->setCheckable(true);
    m_inspector->setToolTip(QStringLiteral("Toggle inspector"));
    m_inspector->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 4px; }"
                                              " QToolButton:checked { background: rgba(255, 255, 255, 30); }"));
    m_inspector->setAccessibleName(QStringLiteral("Toggle inspector"));
    // A click has already flipped the button's check by the time this runs. The view's own flag
    // decides the new state, and setShowsAdjustments() sets the check to match, as it also does
    // for the shortcut.
    connect(m_inspector, &QToolButton::clicked, this, [this] { setShowsAdjustments(!m_showsAdjustments); });
    auto* inspectorKey = new QAction(this);
    inspectorKey->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_I));
    inspectorKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(inspectorKey, &QAction::triggered, this, [this] { setShowsAdjustments(!m_showsAdjustments); });
    addAction(inspectorKey);
    bar->addWidget(m_inspector);
    bar->addWidget(new RecorderExportButton(m_model, toolbar));
    root->addWidget(toolbar);

    // The workspace: the canvas with the inspector rail and panel, the
    // transport bar and the scene strip.
    m_workspaceSlot = new QVBoxLayout;
    m_workspaceSlot->setContentsMargins(0, 0, 0, 0);
    // Created before the workspace because the workspace's constructor takes it.
    m_preview = new RecorderPlayerView(m_model, this);
    m_workspace = new RecorderEditorWorkspace(m_model, *appearance, m_showsAdjustments, m_preview, this);
    // The connection runs both ways: setShowsAdjustments() also calls the workspace. Its early
    // return for an unchanged value is what ends the round trip.
    connect(m_workspace, &RecorderEditorWorkspace::showsInspectorChanged, this,
            [this](bool shows) { setShowsAdjustments(shows); });
    m_workspaceSlot->addWidget(m_workspace, 1);
    root->addLayout(m_workspaceSlot, 1);

    // The feedback rows, in their fixed order.
    QHBoxLayout* content = nullptr;
    // A running operation: a small spinner and what runs.
    auto progressRow = [this, &content](const char* name, const QString& text) {
        // feedbackRow() points `content` at the new row's layout, and it still points there after
        // this lambda returns. That is how the export row can add its Cancel button below.
        QWidget* row = feedbackRow(this, name, content);
        content->addWidget(smallProgress(row));
        content->addWidget(new QLabel(text, row));
        // Spinner and text stay at the left; anything added afterwards is pushed to the right
        // edge.
        content->addStretch(1);
        return row;
    };
    m_motionRow = progressRow("recorder.feedback.motion", QStringLiteral("Smoothing camera motion\u2026"));
    root->addWidget(m_motionRow);

    m_exportRow = progressRow("recorder.feedback.export", QStringLiteral("Exporting your video\u2026"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_exportRow);
    cancel->setObjectName(QStringLiteral("recorder.feedback.cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelCurrentWork(); });
    content->addWidget(cancel);
    root->addWidget(m_exportRow);

    m_exportedRow = feedbackRow(this, "recorder.feedback.exported", content);
    auto* check = new QLabel(m_exportedRow);
    check->setPixmap(SymbolCatalog::icon(QStringLiteral("checkmark.circle.fill"), DeskToolStyle::success(), 12).pixmap(12, 12));
    content->addWidget(check);
    auto* exported = new ElidedLabel(Qt::ElideMiddle, m_exportedRow);
    m_exportedText = exported;
    m_exportedText->setObjectName(QStringLiteral("recorder.feedback.exported.text"));
    content->addWidget(m_exportedText, 1);
    content->addStretch(1);
    auto* reveal = new QPushButton(QStringLiteral("Show in Folder"), m_exportedRow);
    reveal->setObjectName(QStringLiteral("recorder.feedback.reveal"));
    connect(reveal, &QPushButton::clicked, this, [this] { m_model.revealExport(); });
    content->addWidget(reveal);
    root->addWidget(m_exportedRow);

    m_errorRow = feedbackRow(this, "recorder.feedback.error", content);
    auto* warning = new QLabel(m_errorRow);
    warning->setPixmap(
        SymbolCatalog::icon(QStringLiteral("exclamationmark.triangle"), DeskToolStyle::warning(), 12).pixmap(12, 12));
    // Aligned to the top so that the sign stays beside the first line when a long failure wraps.
    content->addWidget(warning, 0, Qt::AlignTop);
    m_errorText = new QLabel(m_errorRow);
    m_errorText->setObjectName(QStringLiteral("recorder.feedback.error.text"));
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(m_errorText, 1);
    root->addWidget(m_errorRow);

    // The project message (a save, an open waiting for media, a recovery),
    // in the failure's place while it is the newer of the two.
    m_messageRow = feedbackRow(this, "recorder.feedback.message", content);
    auto* info = new QLabel(m_messageRow);
    info->setPixmap(SymbolCatalog::icon(QStringLiteral("info.circle"), editorSecondaryInk, 12).pixmap(12, 12));
    content->addWidget(info, 0, Qt::AlignTop);
    m_messageText = new QLabel(m_messageRow);
    m_messageText->setObjectName(QStringLiteral("recorder.feedback.message.text"));
    m_messageText->setWordWrap(true);
    m_messageText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(m_messageText, 1);
    root->addWidget(m_messageRow);

    // Must be created before the view connects to the model. Qt calls slots in the order they were
    // connected, so the outcome has read a change before refresh() asks it for the texts. A change
    // of the shown text therefore runs refresh() twice, once through each signal, with the same
    // result.
    m_outcome = new VideoEditOutcome(m_model, this);
    connect(m_outcome, &VideoEditOutcome::changed, this, &VideoEditView::refresh);
    connect(&m_model, &VideoEditModel::changed, this, &VideoEditView::refresh);
    connect(&m_model, &VideoEditModel::sourceChanged, this, &VideoEditView::refresh);
    // Comes last because it uses m_outcome and writes to the widgets built above; it gives them
    // their first state without waiting for a signal.
    refresh();
}

// Defined here, where SystemAppearance is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
VideoEditView::~VideoEditView() = default;

// Takes the full available height unless that makes the box too wide, then derives the height from
// the width. A 1000 × 600 space leaves 952 × 568: at 16:9 the full height would need about 1010,
// so the box is 952 × 535.5, while at 9:16 it is 319.5 × 568. The floors of 1 keep a very small
// space from giving negative sizes. The aspect ratio is a divisor and must be above zero.
QSizeF VideoEditView::previewBox(QSizeF space, double aspectRatio)
{
    const double availableWidth = std::max(space.width() - 48, 1.0);
    const double availableHeight = std::max(space.height() - 32, 1.0);
    const double width = std::min(aspectRatio * availableHeight, availableWidth);
    return QSizeF(width, width / aspectRatio);
}

// Only a dot after the first character starts an extension, so ".mp4" keeps its whole name, and so
// does a name without a dot, where lastIndexOf() gives -1.
QString VideoEditView::baseName(const QUrl& url)
{
    const QString name = QFileInfo(url.path()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// What counts is whether a URL is present, not what it holds: a project URL with an empty path
// gives an empty title, and the source is not tried.
QString VideoEditView::title(const std::optional<QUrl>& projectURL, const std::optional<QUrl>& source)
{
    if (projectURL)
        return baseName(*projectURL);
    if (source)
        return baseName(*source);
    return QStringLiteral("Untitled");
}

// The one place where the inspector's visibility changes, reached from the toolbar button, the
// shortcut, Escape and the workspace. The flag is stored before the workspace is told, so a signal
// coming back with the same value stops at the check above it.
void VideoEditView::setShowsAdjustments(bool shows)
{
    if (m_showsAdjustments == shows)
        return;
    m_showsAdjustments = shows;
    m_inspector->setChecked(shows);
    m_workspace->setShowsInspector(shows);
    emit showsAdjustmentsChanged(shows);
}

void VideoEditView::refresh()
{
    const bool busy = m_model.isBusy();
    m_project->setEnabled(!busy);
    // The actions belong to the view too, so disabling the menu button alone would leave their
    // shortcuts working during an operation.
    for (QAction* action : m_project->menu()->actions())
        action->setEnabled(!busy);
    m_undo->setEnabled(m_model.canUndo() && !busy);
    m_redo->setEnabled(m_model.canRedo() && !busy);
    m_title->setText(title(m_model.projectURL(), m_model.source()));
    m_unsaved->setVisible(m_model.hasUnsavedChanges());
    m_inspector->setChecked(m_showsAdjustments);
    // The cast holds because the constructor puts a RecorderPlayerView into m_preview; the header
    // knows it only as a QWidget, as the class is local to this source.
    static_cast<RecorderPlayerView*>(m_preview)->refresh();

    m_motionRow->setVisible(m_model.processingMotion());
    m_exportRow->setVisible(m_model.exporting());
    // The rows are switched independently, so a finished export can stay on show beside a failure
    // or a running operation. The text is left alone when there is no exported file, since the row
    // is then hidden.
    m_exportedRow->setVisible(m_model.exportedURL().has_value());
    if (const std::optional<QUrl>& exported = m_model.exportedURL())
        m_exportedText->setText(tr("Saved %1").arg(QFileInfo(exported->path()).fileName()));
    // The outcome gives out at most one of the two texts, so the failure row and the message row
    // are not visible together.
    const std::optional<QString> error = m_outcome->error();
    m_errorRow->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));
    const std::optional<QString> message = m_outcome->message();
    m_messageRow->setVisible(message.has_value());
    m_messageText->setText(message.value_or(QString()));
}

// A spontaneous hide comes from the window system, for instance when the window is minimised, and
// leaves playback and text analysis running. A hide made by the application, such as a switch to
// another page, stops both.
void VideoEditView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_model.cancelTextAnalysis();
    m_model.pause();
}

// Receives the keys that the focused child did not handle. Plain Escape closes the inspector and
// is accepted even when it is already closed, so it does not travel on to the parent widgets.
// Escape with a modifier and other keys take the usual route through QWidget.
void VideoEditView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_showsAdjustments)
            setShowsAdjustments(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pierlane
