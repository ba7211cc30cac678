/*
 * Builds and paints the strip of recording controls and turns clicks, hover and Escape into calls
 * on the session, the editor and the controller. A change signal from any of the three runs
 * refresh(), which reads their state again and derives the texts, the enabled state and the main
 * button's face from it. Hover and pin take a detour: they set the controller's expanded flag,
 * whose signal comes back through refresh() to showExtraButtons(). The main button acts on the
 * phase at the moment of the click, not on the face last drawn.
 */
#include "recorder/window/RecorderFloatingView.h"

#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "recorder/window/RecorderFloatingController.h"
#include "recorder/window/RecorderCaptureControls.h"
#include "recorder/window/RecorderFloatingPanel.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace pierlane {

namespace {

// The strip sits inside the panel's transparent margin.
constexpr int panelMargin = 4;
constexpr int stripPadding = 10;
// Qt limits a corner radius to half the side, so a strip up to 44 pixels high gets fully round
// ends.
constexpr double stripRadius = 22;

// The one test for a take under way that the detail line, the button's face, its enabled state and
// its click share, so they cannot disagree about a phase.
bool takeUnderWay(RecordingPhase phase)
{
    return RecordingSession::isBusy(phase);
}

RecorderCaptureQuietButton* iconButton(SystemAppearance& appearance, const QString& symbol, int symbolSize,
                                       QSize frame, const QString& label, QWidget* parent)
{
    auto* button = new RecorderCaptureQuietButton(appearance, QString(), parent);
    button->setSymbol(symbol, symbolSize);
    button->setFixedSize(frame);
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

} // namespace

RecorderFloatingView::RecorderFloatingView(RecorderFloatingController& controller, RecordingSession& session,
                                           VideoEditModel& editor, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_session(session)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("recorder.floating.view"));
    setAttribute(Qt::WA_Hover);
    // Lets the view itself hold the keyboard focus, so that keyPressEvent() can see Escape when
    // the panel hands its focus on to its content.
    setFocusPolicy(Qt::StrongFocus);
    SystemAppearance& appearance = controller.appearance();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(panelMargin + stripPadding, panelMargin, panelMargin + stripPadding, panelMargin);
    row->setSpacing(8);

    m_grip = new RecorderFloatingGrip(this);
    m_grip->setObjectName(QStringLiteral("recorder.floating.grip"));
    row->addWidget(m_grip, 0, Qt::AlignVCenter);

    // Built alike: a 14-point symbol in a 30 × 36 label frame.
    const auto action = [&](const QString& symbol, const QString& label, auto perform) {
        RecorderCaptureQuietButton* button = iconButton(appearance, symbol, 14, QSize(30, 36), label, this);
        connect(button, &QAbstractButton::clicked, this, perform);
        // Hidden to match m_extraShown, which starts false: showExtraButtons() does nothing when
        // asked for the state it already records.
        button->hide();
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_open = action(QStringLiteral("macwindow"), QStringLiteral("Open Recorder"),
                    [this] { m_controller.openRecorderWindow(); });
    m_open->setObjectName(QStringLiteral("recorder.floating.open"));
    m_hide = action(QStringLiteral("minus"), QStringLiteral("Hide floating controls"),
                    [this] { m_controller.hideControls(); });
    m_hide->setObjectName(QStringLiteral("recorder.floating.hide"));

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_status = new ElidedLabel(Qt::ElideRight, this);
    m_status->setObjectName(QStringLiteral("recorder.floating.status"));
    QFont statusFont = font();
    statusFont.setPixelSize(12);
    statusFont.setWeight(QFont::Medium);
    m_status->setFont(statusFont);
    m_detail = new ElidedLabel(Qt::ElideRight, this);
    m_detail->setObjectName(QStringLiteral("recorder.floating.detail"));
    QFont detailFont = font();
    detailFont.setPixelSize(10);
    m_detail->setFont(detailFont);
    QPalette secondary = m_detail->palette();
    secondary.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.55f));
    m_detail->setPalette(secondary);
    for (QLabel* line : {m_status, m_detail}) {
        // The ignored width keeps a long source title from widening the panel: the line takes the
        // width it is given and elides the rest.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        column->addWidget(line);
    }
    auto* statusColumn = new QWidget(this);
    statusColumn->setObjectName(QStringLiteral("recorder.floating.statusColumn"));
    statusColumn->setLayout(column);
    statusColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->setParent(statusColumn);
    m_detail->setParent(statusColumn);
    row->addWidget(statusColumn, 1, Qt::AlignVCenter);

    m_main = new RecorderCaptureQuietButton(appearance, QString(), this);
    m_main->setObjectName(QStringLiteral("recorder.floating.action"));
    m_main->setFixedSize(36, 36);
    m_main->setLabelPainter([this](QPainter& painter, const QRectF& rect, const QColor&) {
        paintMainButton(painter, rect);
    }, QSize(36, 36));
    connect(m_main, &QAbstractButton::clicked, this, [this] { mainAction(); });
    row->addWidget(m_main, 0, Qt::AlignVCenter);

    m_pin = iconButton(appearance, QStringLiteral("chevron.left"), 12, QSize(24, 36),
                       QStringLiteral("Pin expanded controls"), this);
    m_pin->setObjectName(QStringLiteral("recorder.floating.pin"));
    m_pin->setToolTip(QStringLiteral("Keep additional controls visible"));
    connect(m_pin, &QAbstractButton::clicked, this, [this] { togglePin(); });
    row->addWidget(m_pin, 0, Qt::AlignVCenter);

    // The observations deliver the current state at once, then each change.
    connect(&session, &RecordingSession::changed, this, [this] { refresh(); });
    connect(&session, &RecordingSession::phaseChanged, this, [this] { refresh(); });
    connect(&editor, &VideoEditModel::changed, this, [this] { refresh(); });
    connect(&controller, &RecorderFloatingController::expandedChanged, this, [this] { refresh(); });
    // Runs last because it writes to the widgets made above. If the controller is already
    // expanded, it also brings in the extra buttons.
    refresh();
}

QString RecorderFloatingView::status() const
{
    // A countdown wins over the phase: with 3 left the line reads "Starting in 3" whatever the
    // phase says.
    if (const std::optional<int> countdown = m_session.countdown())
        return QStringLiteral("Starting in ") + QString::number(*countdown);
    switch (m_session.phase()) {
    case RecordingPhase::starting:
        return QStringLiteral("Starting\u2026");
    case RecordingPhase::stopping:
        return QStringLiteral("Saving\u2026");
    case RecordingPhase::recording:
        return RecorderStyle::rulerTime(m_session.elapsedSeconds());
    default:
        break;
    }
    // The source's title appears only while expanded. A selection that is not in the list of
    // sources falls through to "Recorder".
    if (m_controller.expanded()) {
        if (const std::optional<RecordingSource::Kind>& selected = m_session.selectedSource()) {
            const QList<RecordingSource>& sources = m_session.sources();
            const auto listed = std::find_if(sources.cbegin(), sources.cend(), [&](const RecordingSource& source) {
                return RecordingSession::matches(source, *selected);
            });
            if (listed != sources.cend())
                return listed->title;
        }
    }
    return QStringLiteral("Recorder");
}

QString RecorderFloatingView::actionTitle() const
{
    switch (mark()) {
    case Mark::stop:
        return QStringLiteral("Stop and save");
    case Mark::cancel:
        return QStringLiteral("Cancel recording");
    case Mark::record:
        break;
    }
    return QStringLiteral("Record video");
}

QString RecorderFloatingView::detailLine(RecordingPhase phase, const RecordingAVSettings& take)
{
    if (!takeUnderWay(phase))
        return QStringLiteral("Ready to capture");
    // The sound the take records, in the words of the capture controls'
    // summary.
    if (!take.systemAudio && !take.microphone)
        return QStringLiteral("Video only");
    return RecorderCaptureControls::avSummary(take.systemAudio, take.microphone, false);
}

RecorderFloatingView::Mark RecorderFloatingView::mark() const
{
    const RecordingPhase phase = m_session.phase();
    if (phase == RecordingPhase::recording)
        return Mark::stop;
    // Recording was dealt with above, so a busy phase here is a take that is not, or no longer,
    // recording. While it is stopping, mainButtonEnabled() keeps the button from being clicked.
    return takeUnderWay(phase) ? Mark::cancel : Mark::record;
}

bool RecorderFloatingView::mainButtonEnabled() const
{
    const RecordingPhase phase = m_session.phase();
    // Comes before the test for a take under way, which could otherwise enable the button while
    // the take is being saved or the session is shutting down.
    if (phase == RecordingPhase::stopping || m_session.isShuttingDown())
        return false;
    // A running take can be stopped even while sources load or the editor is busy; those only hold
    // back a new one.
    if (takeUnderWay(phase))
        return true;
    return m_session.selectedSource() && !m_session.loadingSources() && !m_editor.isBusy();
}

void RecorderFloatingView::refresh()
{
    m_status->setText(status());
    const RecordingPhase phase = m_session.phase();
    m_detail->setText(detailLine(phase, m_session.activeAV()));
    const QString title = actionTitle();
    m_main->setToolTip(title);
    m_main->setAccessibleName(title);
    m_main->setEnabled(mainButtonEnabled());
    // The editor publishes often (the playhead); the face is redrawn only
    // when it changes.
    if (const Mark face = mark(); face != m_drawnMark) {
        // paintMainButton() asks mark() itself; this copy only tells whether a repaint is due, so
        // a wrong value here would leave an old face on screen.
        m_drawnMark = face;
        m_main->update();
    }
    showExtraButtons(m_controller.expanded());
}

void RecorderFloatingView::showExtraButtons(bool shown)
{
    // refresh() runs often, so without this test a running fade would be restarted again and
    // again.
    if (shown == m_extraShown)
        return;
    // Set before the fade starts, as its finished handler reads it to learn which way the fade
    // went.
    m_extraShown = shown;
    const QList<QWidget*> extras{m_open, m_hide};
    if (m_controller.reduceMotion()) {
        // A fade stopped halfway does not emit finished, so the effects are removed and the
        // visibility is set by hand here.
        if (m_fade)
            m_fade->stop();
        for (QWidget* extra : extras) {
            extra->setGraphicsEffect(nullptr);
            extra->setVisible(shown);
        }
        return;
    }
    // One fade drives both buttons, from wherever a running fade left them.
    double from = shown ? 0 : 1;
    // An effect is present only during a fade, so finding one means that this call interrupts it.
    // A fade-in reversed at opacity 0.4 then runs from 0.4 to 0 instead of jumping to 1 first.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_open->graphicsEffect()))
        from = effect->opacity();
    for (QWidget* extra : extras) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(extra->graphicsEffect());
        if (!effect) {
            // The button owns its effect, and setting a null one deletes it. The effect is
            // therefore looked up each time; a pointer kept from an earlier fade would dangle.
            effect = new QGraphicsOpacityEffect(extra);
            extra->setGraphicsEffect(effect);
        }
        effect->setOpacity(from);
        if (shown)
            extra->show();
    }
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(buttonAnimationMilliseconds);
        m_fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            for (QWidget* extra : {m_open, m_hide})
                if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(extra->graphicsEffect()))
                    effect->setOpacity(value.toDouble());
        });
        connect(m_fade, &QVariantAnimation::finished, this, [this] {
            for (QWidget* extra : {m_open, m_hide}) {
                // Reads the latest target, since this one handler serves both directions. On the
                // way out the buttons stay visible, and keep their place in the row, until this
                // point.
                extra->setVisible(m_extraShown);
                // Drawn plainly again once the fade is over.
                extra->setGraphicsEffect(nullptr);
            }
        });
    }
    // start() does nothing on a running animation, so it is stopped first. The new fade takes the
    // full 180 milliseconds even when it begins at a partial opacity.
    m_fade->stop();
    m_fade->setStartValue(from);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

void RecorderFloatingView::mainAction()
{
    if (takeUnderWay(m_session.phase())) {
        m_session.stop();
        return;
    }
    // A finished take would load over the editor's unsaved edits: ask first.
    QPointer<RecordingSession> session(&m_session);
    // Should the answer come after the session is gone, the guarded pointer is null and no take
    // starts.
    m_editor.confirmReplacingProject([session] {
        if (session)
            session->chooseDestinationAndStart();
    });
}

void RecorderFloatingView::togglePin()
{
    m_pinned = !m_pinned;
    m_pin->setSymbol(m_pinned ? QStringLiteral("chevron.right") : QStringLiteral("chevron.left"), 12);
    m_pin->setAccessibleName(m_pinned ? QStringLiteral("Unpin expanded controls")
                                      : QStringLiteral("Pin expanded controls"));
    // Unpinning under the pointer leaves the panel wide, as false || true is still true; it
    // narrows when the pointer leaves.
    m_controller.setExpanded(m_pinned || m_hovering);
}

void RecorderFloatingView::paintMainButton(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(rect.center() - QPointF(18, 18), QSizeF(36, 36));
    const Mark face = mark();
    painter.setPen(Qt::NoPen);
    painter.setBrush(face == Mark::record ? RecorderStyle::selection() : RecorderStyle::recording());
    painter.drawEllipse(circle);
    const QPointF middle = circle.center();
    switch (face) {
    case Mark::stop: {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.8f));
        painter.drawRoundedRect(QRectF(middle - QPointF(6, 6), QSizeF(12, 12)), 3, 3);
        break;
    }
    case Mark::cancel:
        PierLaneIcon::paint(painter, circle, QStringLiteral("xmark"), 14, Qt::black);
        break;
    case Mark::record: {
        const QColor ink = QColor::fromRgbF(0, 0, 0, 0.75f);
        // The ring is stroked inside its 15 × 15 edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1.5));
        // The inset of half the pen's width gives a 13.5-pixel ellipse whose stroke runs from 12
        // to 15 pixels across, leaving a 2-pixel gap around the 8-pixel dot.
        painter.drawEllipse(QRectF(middle - QPointF(7.5, 7.5), QSizeF(15, 15)).adjusted(0.75, 0.75, -0.75, -0.75));
        // With the pen left on, the dot would grow from 8 to 9.5 pixels.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(middle - QPointF(4, 4), QSizeF(8, 8)));
        break;
    }
    }
    painter.restore();
}

void RecorderFloatingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A view of 200 × 52, for example, gives a strip of 192 × 44 at (4, 4); the margin around it
    // is left unpainted.
    const QRectF strip = QRectF(rect()).adjusted(panelMargin, panelMargin, -panelMargin, -panelMargin);
    QPainterPath pill;
    pill.addRoundedRect(strip, stripRadius, stripRadius);
    painter.fillPath(pill, RecorderStyle::floatingSurface());
    // The hairline lies inside the strip's edge.
    painter.setPen(QPen(RecorderStyle::hairline(true), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel line is centred on its path, so half a pixel of inset keeps it within the strip's
    // outermost pixel. The radius shrinks by the same half to follow the fill's curve.
    painter.drawRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), stripRadius - 0.5, stripRadius - 0.5);
}

void RecorderFloatingView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    m_controller.setExpanded(true);
}

// Narrows an unpinned panel once the pointer is outside the view's whole rectangle, transparent
// margin included. The position is read from the cursor because a leave event carries none.
void RecorderFloatingView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A window that widens or narrows under a still pointer is told the
    // pointer left and came back: only a pointer really outside counts.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    m_hovering = false;
    m_controller.setExpanded(m_pinned);
}

void RecorderFloatingView::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier held is not taken here and goes on to the base class like any other
    // key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_controller.hideControls();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pierlane
