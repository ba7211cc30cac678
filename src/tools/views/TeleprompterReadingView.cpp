/*
 * Draws the script tab from the model's current state and turns its buttons into calls on the
 * model or the supplied actions. Signals from the model and the model store lead to refresh(),
 * which derives the texts, colours, visibility and enabled states anew, so the view keeps no
 * reading state of its own. The primary button's title, symbol and action test the same conditions
 * in the same order and have to change together. Popovers go through showPopover(), which takes
 * ownership of their content and lets screen readers find them by object name.
 */
#include "tools/views/TeleprompterReadingView.h"

#include "tools/script/TeleprompterModel.h"
#include "platform/SystemAppearance.h"
#include "tools/views/ScriptReaderStyle.h"
#include "tools/views/ScriptReadingControls.h"
#include "tools/views/ScriptReadingSurface.h"
#include "tools/voice/ScriptModelStore.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NotchText.h"
#include "widgets/kit/WindowPlacement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Length of one run of the progress fill, in milliseconds.
constexpr int progressFillMs = 220;

} // namespace

namespace teleprompterreadingview {

// showPopover() appends this to the content's object name and popoverAccessible() looks for it, so
// both must use the same constant. For example "PierLane.Script.VoiceFailure" becomes
// "PierLane.Script.VoiceFailure.Popover". Content whose name lacks the "PierLane.Script." prefix
// gets no dialog role.
const QString popoverSuffix = QStringLiteral(".Popover");

// The reader's popovers are windows of their own that Qt gives no role:
// they are dialogs named by what they hold.
QAccessibleInterface* popoverAccessible(const QString& className, QObject* object)
{
    // Qt offers a factory the class names up an object's inheritance chain, so this is asked about
    // plain widgets all over the program. Returning null declines and lets Qt go on to its other
    // factories; hence the narrow tests on window type and name below.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->windowType() != Qt::Popup || !widget->objectName().startsWith(QLatin1String("PierLane.Script."))
        || !widget->objectName().endsWith(popoverSuffix))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Dialog);
}

// Qt keeps a factory once however often it is installed, so every reading
// view installs it and none keeps a note of whether one did.
void exposePopovers() { QAccessible::installFactory(popoverAccessible); }

} // namespace teleprompterreadingview

// The thin bar of how much has been read. A change of the fill runs linearly
// over 0.22 s from where it is drawn, or jumps under Reduce Motion.
class ScriptProgressBar : public QWidget {
public:
    // The animation drives m_shown, the fraction that is painted, while m_target remembers the
    // fraction last asked for. The two differ only while a run is under way.
    ScriptProgressBar(TeleprompterModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
    {
        setFixedHeight(2);
        setAccessibleName(QStringLiteral("Script progress"));
        m_fill.setDuration(progressFillMs);
        m_fill.setEasingCurve(QEasingCurve::Linear);
        connect(&m_fill, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_shown = value.toDouble();
            update();
        });
    }

    double shown() const { return m_shown; }

    void setFraction(double fraction, bool animate)
    {
        // refresh() calls this on many signals that leave the progress unchanged. Without this
        // return, each such call would restart a running fill with a full 220 ms ahead of it, and
        // the bar would lag behind.
        if (fraction == m_target && (m_fill.state() == QAbstractAnimation::Running || m_shown == fraction))
            return;
        m_target = fraction;
        m_fill.stop();
        if (!animate) {
            m_shown = fraction;
            update();
            return;
        }
        // A run starts from what is on screen, not from the previous target. If a fill from 0.2 to
        // 0.5 has reached 0.35 when 0.6 is asked for, the new run goes from 0.35 to 0.6, so the
        // bar does not jump.
        m_fill.setStartValue(m_shown);
        m_fill.setEndValue(fraction);
        m_fill.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.08f));
        painter.drawRoundedRect(rect(), 1, 1);
        // The colour is read from the model at paint time and not stored, so a changed highlight
        // shows only after a repaint.
        painter.setBrush(m_model.highlight() == ScriptHighlight::white ? QColor(Qt::white)
                                                                        : ScriptReaderStyle::accent());
        // The fill is a share of the current width: 400 pixels at 0.25 gives a fill 100 pixels
        // wide. A resize therefore needs no extra bookkeeping.
        painter.drawRoundedRect(QRectF(0, 0, width() * m_shown, height()), 1, 1);
    }

private:
    TeleprompterModel& m_model;
    QVariantAnimation m_fill;
    double m_shown = 0;
    double m_target = 0;
};

// The status pill: a plain button whose label is the row of its dot and its
// text, so it takes the row's natural size rather than that of the button's
// own (empty) title.
class ScriptStatusPill : public CompanionButton {
public:
    using CompanionButton::CompanionButton;

    // The width follows the row, and the height is raised to at least 26 for a comfortable target:
    // a row of 80 x 14 gives 80 x 26. The minimum is the same size, which keeps a layout from
    // squeezing the status text.
    QSize sizeHint() const override
    {
        const QSize row = layout() ? layout()->sizeHint() : QSize();
        return QSize(row.width(), std::max(row.height(), pillHeight));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    static constexpr int pillHeight = 26;
};

namespace {

// Builds an icon-only button. With no visible text, the name serves both as tooltip and as the
// screen reader's label; callers may replace either afterwards, as the privacy and script action
// buttons do.
CompanionButton* symbolButton(SystemAppearance& appearance, const QString& symbol, const QString& name,
                              QWidget* parent)
{
    CompanionControlStyle style;
    style.showsHoverSurface = true;
    auto* button = new CompanionButton(appearance, style, parent);
    button->setSymbol(symbol);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFixedSize(28, 30);
    return button;
}

} // namespace

// Builds the header, the reading content and the empty state once, then only shows, hides and
// refills them. The model, model store and appearance are kept as references and must outlive the
// view. Many labels start out empty and get their text from the refresh() at the end.
TeleprompterReadingView::TeleprompterReadingView(TeleprompterModel& model, ScriptModelStore& models,
                                                 SystemAppearance& appearance, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_models(models)
    , m_appearance(appearance)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("PierLane.Script.Reader"));
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(ScriptReaderStyle::label(QStringLiteral("Script"), 12, QFont::DemiBold, Qt::white, this));
    CompanionControlStyle pillStyle;
    auto* pill = new ScriptStatusPill(appearance, pillStyle, this);
    m_statusPill = pill;
    m_statusDot = new QLabel(pill);
    m_statusText = ScriptReaderStyle::label(QString(), 10, QFont::Normal, ScriptReaderStyle::secondary(), pill);
    auto* pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    pillLayout->setSpacing(5);
    pillLayout->addWidget(m_statusDot);
    pillLayout->addWidget(m_statusText);
    m_statusDot->setFixedSize(5, 5);
    // The pill always accepts a click but reacts only to a failed voice state, checked at the
    // moment of the click. The detail starts without a parent; showPopover() becomes its owner.
    connect(pill, &QAbstractButton::clicked, this, [this] {
        if (m_model.voiceState().kind() != ScriptVoiceState::Case::failed)
            return;
        auto* detail = new QWidget();
        detail->setObjectName(QStringLiteral("PierLane.Script.VoiceFailure"));
        detail->setAccessibleName(QStringLiteral("Voice needs attention"));
        auto* layout = new QVBoxLayout(detail);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(12);
        detail->setFixedWidth(310);
        layout->addWidget(ScriptReaderStyle::label(QStringLiteral("Voice needs attention"), 14, QFont::DemiBold,
                                                   Qt::white, detail));
        QLabel* message = ScriptReaderStyle::label(m_model.voiceState().message(), 12, QFont::Normal,
                                                   ScriptReaderStyle::secondary(), detail);
        message->setWordWrap(true);
        layout->addWidget(message);
        DeskToolActionButton* retry = makeScriptActionButton(m_appearance, QStringLiteral("Try again"), true, detail);
        // detail->window() is the popover by the time this runs, since showPopover() has
        // reparented the detail. Closing it defers the deletion to the event loop, so the button
        // whose click is being handled stays alive until the handler is done. The retry is an
        // ordinary primary action and follows the state at that moment.
        connect(retry, &QAbstractButton::clicked, this, [this, detail] {
            detail->window()->close();
            primaryAction();
        });
        layout->addWidget(retry, 0, Qt::AlignLeft);
        showPopover(detail, m_statusPill);
    });
    header->addWidget(pill);
    header->addStretch(1);
    m_counter = notchDigits(QString(), 10, QFont::Normal, ScriptReaderStyle::secondary(), this);
    header->addWidget(m_counter);
    CompanionButton* privacy = symbolButton(appearance, QStringLiteral("eye.slash"),
                                            QStringLiteral("Recording and meeting privacy"), this);
    privacy->setAccessibleName(QStringLiteral("Sharing privacy"));
    privacy->setFixedSize(26, 26);
    // The panel is asked for with a null parent because showPopover() gives it one. The factory
    // must return a widget, as its result is used unchecked.
    connect(privacy, &QAbstractButton::clicked, this, [this, privacy] {
        if (m_actions.makePrivacyView)
            showPopover(m_actions.makePrivacyView(nullptr), privacy);
    });
    header->addWidget(privacy);
    column->addLayout(header);

    // Reading content.
    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    m_surface = new ScriptReadingSurface(m_model, appearance, m_content);
    content->addWidget(m_surface, 1);
    m_progress = new ScriptProgressBar(m_model, m_content);
    content->addWidget(m_progress);
    auto* controls = new QHBoxLayout();
    controls->setSpacing(6);
    m_primary = makeScriptActionButton(appearance, QString(), true, m_content);
    connect(m_primary, &QAbstractButton::clicked, this, &TeleprompterReadingView::primaryAction);
    controls->addWidget(m_primary);
    controls->addStretch(1);
    m_previous = symbolButton(appearance, QStringLiteral("chevron.left"), QStringLiteral("Previous sentence"), m_content);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_model.moveSentence(-1); });
    controls->addWidget(m_previous);
    m_next = symbolButton(appearance, QStringLiteral("chevron.right"), QStringLiteral("Next sentence"), m_content);
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_model.moveSentence(1); });
    controls->addWidget(m_next);
    CompanionButton* options = symbolButton(appearance, QStringLiteral("slider.horizontal.3"),
                                            QStringLiteral("Reading options"), m_content);
    // Each click builds new options, which are deleted with their popover, so they start from the
    // model's current settings and nothing has to be kept in step while they are closed.
    connect(options, &QAbstractButton::clicked, this, [this, options] {
        showPopover(new ScriptReadingOptions(m_model, m_appearance), options);
    });
    controls->addWidget(options);
    CompanionButton* more = symbolButton(appearance, QStringLiteral("ellipsis"), QStringLiteral("Script actions"),
                                         m_content);
    more->setToolTip(QStringLiteral("Edit script and more"));
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("Edit script…"), this, [this] {
        if (m_actions.showWindow)
            m_actions.showWindow(false);
    });
    menu->addAction(QStringLiteral("Voice models…"), this, [this] {
        if (m_actions.showWindow)
            m_actions.showWindow(true);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Restart script"), this, [this] { m_model.reset(); });
    // The button's own height is the offset, so the menu opens at its lower left corner. The menu
    // is a child of the button and is reused for each click.
    connect(more, &QAbstractButton::clicked, this, [menu, more] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    controls->addWidget(more);
    content->addLayout(controls);
    column->addWidget(m_content, 1);

    // Empty state.
    m_empty = new QWidget(this);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(10);
    empty->addWidget(ScriptReaderStyle::label(QStringLiteral("Your words, at eye level."), 18, QFont::DemiBold,
                                              Qt::white, m_empty));
    empty->addWidget(ScriptReaderStyle::label(QStringLiteral("Add a script and let the words follow your voice."), 12,
                                              QFont::Normal, ScriptReaderStyle::secondary(), m_empty));
    auto* emptyRow = new QHBoxLayout();
    emptyRow->setSpacing(8);
    emptyRow->setContentsMargins(0, 3, 0, 0);
    m_paste = makeScriptActionButton(appearance, QStringLiteral("Paste script"), true, m_empty);
    m_paste->setSymbol(QStringLiteral("doc.on.clipboard"));
    connect(m_paste, &QAbstractButton::clicked, this, [this] {
        if (m_actions.pasteAndRead)
            m_actions.pasteAndRead();
    });
    emptyRow->addWidget(m_paste);
    DeskToolActionButton* write = makeScriptActionButton(appearance, QStringLiteral("Write or import…"), false, m_empty);
    connect(write, &QAbstractButton::clicked, this, [this] {
        if (m_actions.showWindow)
            m_actions.showWindow(false);
    });
    emptyRow->addWidget(write);
    emptyRow->addStretch(1);
    empty->addLayout(emptyRow);
    empty->addStretch(1);
    column->addWidget(m_empty, 1);

    // The braced list needs all its entries to have one type, so a signal with other parameters
    // has to be connected separately. Anything that status(), the primary button or the counter
    // reads should be covered by a signal here, or the view goes stale.
    for (auto signal : {&TeleprompterModel::scriptChanged, &TeleprompterModel::settingsChanged,
                        &TeleprompterModel::timelineChanged, &TeleprompterModel::spokenWordsChanged,
                        &TeleprompterModel::voiceStateChanged})
        connect(&m_model, signal, this, &TeleprompterReadingView::refresh);
    // Choosing or installing a model can flip modelReady(), which switches the primary title
    // between "Set up voice" and "Follow voice".
    connect(&m_models, &ScriptModelStore::selectedChanged, this, &TeleprompterReadingView::refresh);
    connect(&m_models, &ScriptModelStore::installedChanged, this, &TeleprompterReadingView::refresh);
    refresh();
}

TeleprompterReadingView::~TeleprompterReadingView() = default;

// Defined here because the progress bar's class is complete only in this file; the header merely
// declares it.
double TeleprompterReadingView::progressShown() const
{
    return m_progress->shown();
}

// The conversion to QAbstractButton needs the full button class, which the header only
// forward-declares.
QAbstractButton* TeleprompterReadingView::pasteButton() const
{
    return m_paste;
}

// Ready means that the selected model is among the installed ones; another installed model does
// not count.
bool TeleprompterReadingView::modelReady() const
{
    return m_models.installed().contains(m_models.selected());
}

// The order is the priority. Reaching the end outranks every voice state, and a voice state other
// than idle outranks the reading mode. Only an idle voice falls through to the texts for timed and
// voice reading.
QString TeleprompterReadingView::status() const
{
    if (m_model.hasReachedEnd())
        return QStringLiteral("Finished");
    switch (m_model.voiceState().kind()) {
    case ScriptVoiceState::Case::loading:
        return QStringLiteral("Preparing…");
    case ScriptVoiceState::Case::listening:
        return QStringLiteral("Following voice");
    case ScriptVoiceState::Case::failed:
        return QStringLiteral("Needs attention");
    case ScriptVoiceState::Case::idle:
        break;
    }
    if (m_model.mode() == ScriptReadingMode::timed) {
        if (m_model.isRunning())
            return QStringLiteral("Scrolling");
        // A timed script that is neither running nor able to start is reported as fitting in the
        // view, with nothing to scroll.
        return m_model.canStart() ? QStringLiteral("Ready") : QStringLiteral("Fits in view");
    }
    // With the voice idle, the words already spoken tell a fresh script from an interrupted one: 0
    // gives "Ready", 1 or more gives "Paused".
    return m_model.spokenWords() < 1 ? QStringLiteral("Ready · mic off") : QStringLiteral("Paused · mic off");
}

// Names what primaryAction() would do now, so its tests mirror the branches there. While running,
// a voice that is still loading reads "Cancel" instead of "Pause", though both presses call
// pause().
QString TeleprompterReadingView::primaryTitle() const
{
    if (m_model.isRunning())
        return m_model.voiceState().kind() == ScriptVoiceState::Case::loading ? QStringLiteral("Cancel")
                                                                              : QStringLiteral("Pause");
    if (m_model.hasReachedEnd())
        return QStringLiteral("Read again");
    if (m_model.mode() == ScriptReadingMode::voice)
        return modelReady() ? QStringLiteral("Follow voice") : QStringLiteral("Set up voice");
    return QStringLiteral("Start scrolling");
}

// The microphone stands for voice mode whether or not the model is installed, so "Set up voice"
// carries it too.
QString TeleprompterReadingView::primarySymbol() const
{
    if (m_model.isRunning())
        return QStringLiteral("pause.fill");
    if (m_model.hasReachedEnd())
        return QStringLiteral("arrow.counterclockwise");
    return m_model.mode() == ScriptReadingMode::voice ? QStringLiteral("mic.fill") : QStringLiteral("play.fill");
}

// A running or finished script keeps the button usable even when canStart() is false, so it can
// still be paused or reset. In the remaining cases, setting up the voice included, canStart()
// alone decides.
bool TeleprompterReadingView::primaryEnabled() const
{
    return m_model.isRunning() || m_model.canStart() || m_model.hasReachedEnd();
}

// Exactly one branch runs. Running comes first so that a press can stop the reading in any mode,
// and a missing voice model leads to the models page instead of start(). After the end this calls
// only reset().
void TeleprompterReadingView::primaryAction()
{
    if (m_model.isRunning()) {
        m_model.pause();
    } else if (m_model.hasReachedEnd()) {
        m_model.reset();
    } else if (m_model.mode() == ScriptReadingMode::voice && !modelReady()) {
        if (m_actions.showWindow)
            m_actions.showWindow(true);
    } else {
        m_model.start();
    }
}

// The index counts from 0 and the text from 1, so index 0 in a script of 12 sentences reads "1 /
// 12".
QString TeleprompterReadingView::sentenceCounter() const
{
    const int sentences = int(m_model.document().sentenceEnds.size());
    return QString::number(m_model.sentenceIndex() + 1) + QStringLiteral(" / ") + QString::number(sentences);
}

// Truncated, not rounded, so 0.996 reads "99 percent" and the full hundred is not announced early.
QString TeleprompterReadingView::progressValue() const
{
    return QString::number(int(std::trunc(m_model.progress() * 100))) + QStringLiteral(" percent");
}

// Rebuilds everything shown from the model, whichever signal called it. It may run at any time and
// any number of times, so it must not change the model.
void TeleprompterReadingView::refresh()
{
    const bool hasScript = m_model.hasScript();
    const bool voice = m_model.mode() == ScriptReadingMode::voice;
    m_content->setVisible(hasScript);
    m_empty->setVisible(!hasScript);
    m_statusPill->setVisible(hasScript);
    m_statusText->setText(status());
    m_statusPill->setToolTip(status());
    m_statusPill->setAccessibleName(status());
    // The pill's size hint depends on the text just set, so the header layout has to ask for it
    // again.
    m_statusPill->updateGeometry();
    // A failure is tested before the running and finished states, so its warning colour wins over
    // the accent. The faint white is left for a reader at rest.
    QColor dot = QColor::fromRgbF(1, 1, 1, 0.4f);
    if (m_model.voiceState().kind() == ScriptVoiceState::Case::failed)
        dot = DeskToolStyle::warning();
    else if (m_model.isRunning() || m_model.hasReachedEnd())
        dot = ScriptReaderStyle::accent();
    // The name has to include the alpha: the resting dot becomes "#66ffffff", while the plain form
    // would drop the 0.4 opacity and draw it solid white.
    m_statusDot->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(dot.name(QColor::HexArgb)));
    m_counter->setVisible(hasScript && voice);
    m_counter->setText(sentenceCounter());
    m_counter->setToolTip(QStringLiteral("Sentence %1 of %2")
                              .arg(m_model.sentenceIndex() + 1)
                              .arg(m_model.document().sentenceEnds.size()));
    m_primary->setText(primaryTitle());
    m_primary->setSymbol(primarySymbol());
    m_primary->setToolTip(m_model.isRunning() ? QStringLiteral("Pause and turn off the microphone")
                                              : QStringLiteral("Start reading"));
    m_primary->setEnabled(primaryEnabled());
    m_previous->setVisible(voice);
    m_next->setVisible(voice);
    // The signed count matters for an empty script: 0 - 1 is -1, so Next stays off, where an
    // unsigned value would wrap to a huge number. With 12 sentences Next goes off at index 11.
    const int sentences = int(m_model.document().sentenceEnds.size());
    m_previous->setEnabled(m_model.sentenceIndex() > 0);
    m_next->setEnabled(m_model.sentenceIndex() < sentences - 1);
    m_progress->setAccessibleDescription(progressValue());
    // Clamped because the bar paints the fraction straight into a width, and a value above 1 would
    // draw past its edge.
    m_progress->setFraction(std::clamp(m_model.progress(), 0.0, 1.0), !m_appearance.reduceMotion());
    // setFraction() may return without repainting when the progress is unchanged, so a new
    // highlight colour needs this repaint.
    m_progress->update();
}

// Takes ownership of content, which must not be null, and shows it in a popup that deletes itself
// and the content on closing. Callers build a new widget for each call and must not keep the
// pointer.
void TeleprompterReadingView::showPopover(QWidget* content, QWidget* anchor)
{
    auto* popover = new QWidget(window(), Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setAutoFillBackground(true);
    QPalette palette = popover->palette();
    palette.setColor(QPalette::Window, ScriptReaderStyle::canvas());
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    popover->setPalette(palette);
    // Screen readers meet the popover as a dialog named by its content.
    teleprompterreadingview::exposePopovers();
    // The name and label are set before show(), so they are in place when a screen reader first
    // meets the popover.
    popover->setObjectName(content->objectName() + teleprompterreadingview::popoverSuffix);
    popover->setAccessibleName(content->accessibleName());
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(popover);
    layout->addWidget(content);
    // The size has to be settled before the placement, which works on the popover as it is now.
    popover->adjustSize();
    // Below its control, left-aligned, kept on the screen.
    WindowPlacement::placePopover(popover, anchor, WindowPlacement::PopoverSide::below, 4, Qt::AlignLeft);
    popover->show();
}

// Hiding a parent or the whole window reaches this too, not just hiding the view itself. pause()
// is called without asking whether anything runs, so it has to accept being called at rest.
void TeleprompterReadingView::hideEvent(QHideEvent* event)
{
    // Reading never goes on in a hidden notch.
    m_model.pause();
    QWidget::hideEvent(event);
}

} // namespace pierlane
